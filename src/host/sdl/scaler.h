// The window's scaler: the 720x400 frame to the picture's size on the screen in one pass.
//
// The sharp scaling is, in effect, two steps: a nearest-neighbour enlargement by whole factors
// (prescale_x by prescale_y), then a linear filter from that enlarged picture to the final
// size. Both steps are separable, so they fold into one tap per output column and one per
// output row: each output pixel is a blend of two neighbouring frame pixels, and only the
// outputs at the edge of an enlarged pixel blend at all. The smooth scaling is the same with
// factors of 1, the integer scaling the same with nothing to blend.
//
// Each frame line is widened once into a line of the output's width; an output row is then a
// copy of one widened line or a blend of two. A text frame repeats lines (blank scan lines, a
// row of spaces), and a widened line is kept for the next frame line that is equal to it.
// Whole-factor enlargements are plain loops that GCC and Clang vectorise. The blends, whose
// two sources differ from pixel to pixel, take x86's byte shuffle and byte multiply-add
// (SSSE3, and AVX2 where the processor has it, chosen at run time) with weights in 128ths;
// elsewhere a plain loop computes the same values.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace emag::host::sdl {

class FrameScaler {
 public:
  // Taps for a frame of source_width x source_height pixels to width x height. Without
  // `linear` the output is the plain enlargement (width and height are then the frame's size
  // times the factors).
  FrameScaler(int source_width, int source_height, int width, int height, int prescale_x,
              int prescale_y, bool linear);

  int width() const { return width_; }
  int height() const { return height_; }

  // Output rows [first_row, end_row) from `source` (0x00RRGGBB, `source_stride` pixels a line)
  // into `out`, whose row 0 is output row 0; strides in pixels.
  void Scale(const uint32_t* source, size_t source_stride, uint32_t* out, size_t out_stride,
             int first_row, int end_row);

  // The output rows that frame lines [first_line, end_line) reach: [first, end), empty when
  // the lines are.
  struct Rows {
    int first = 0;
    int end = 0;
  };
  Rows RowsOf(int first_line, int end_line) const;

 private:
  // One output position along an axis: source positions `first` and `second` (the same, or
  // neighbours) and the weight of the second in `levels`ths.
  struct Tap {
    int first = 0;
    int second = 0;
    uint32_t weight = 0;
  };
  static std::vector<Tap> Taps(int source, int output, int factor, bool linear, int levels);
  // Byte shuffles and weights for the widening of two output pixels at a time from the four
  // frame pixels at `base` (x86 with SSSE3; empty where the taps do not allow it).
  void PrepareShuffles();
  void WidenShuffled(const uint32_t* line, uint32_t* out) const;

  // A widened line in one of the two buffers: the frame line it holds (-1: none).
  const uint32_t* Widened(const uint32_t* source, size_t source_stride, int line, int keep);
  void Widen(const uint32_t* line, uint32_t* out) const;

  int source_width_;
  int width_;
  int height_;
  std::vector<Tap> columns_;
  std::vector<Tap> rows_;
  std::vector<uint32_t> first_column_;
  std::vector<uint32_t> second_column_;
  std::vector<uint32_t> column_weight_;
  // The columns are every frame pixel repeated this many times (0: they are not).
  int repeat_ = 0;
  struct PairShuffle {
    alignas(16) uint8_t bytes[16];   // the bytes of first, second for each channel of both
    alignas(16) int8_t weights[16];  // 128 - weight, weight for each channel
  };
  std::vector<PairShuffle> shuffles_;
  std::vector<uint32_t> shuffle_base_;  // the first of the four frame pixels of each pair
  std::vector<uint32_t> buffers_[2];
  int buffer_line_[2] = {-1, -1};
};

}  // namespace emag::host::sdl
