// The GIF recording, with giflib.
//
// A GIF counts time in hundredths of a second, and browsers play a delay of one hundredth or
// less as ten, so no picture is written with a delay under two. Each picture ends at the
// hundredth nearest to the true end of its frames (frame i begins at i / 70.0866 s), counted
// from the start of the recording, so the rounding never adds up: the delays' sum stays within
// half a hundredth of the recording's length. A picture that would end less than two
// hundredths after the one before is replaced by the next, newer one in its place.
//
// Each written picture has its own colours (a text frame shows at most 18), in a local colour
// table, and covers only the rectangle that changed since the picture before it, which stays
// in place under it.
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <vector>

#include "src/common/file_write.h"
#include "src/host/common/recording/gif_delays.h"
#include "src/host/common/recording/record_file.h"

namespace emag::host::recording {
namespace {

constexpr int kMinDelay = kGifMinDelay;
constexpr int kGifColours = 256;
constexpr int kWidth = pc::Frame::kWidth;
constexpr int kHeight = pc::Frame::kHeight;
constexpr int kPixels = kWidth * kHeight;
// 720x400 as 4:3 of 720 pixels: 540 lines.
constexpr int kFourByThreeHeight = 540;

// The hundredth of a second nearest to the start of frame `index`.
int64_t HundredthsAt(uint64_t index) {
  const uint64_t numerator = index * 100 * static_cast<uint64_t>(kFrameRateDen);
  const auto denominator = static_cast<uint64_t>(kFrameRateNum);
  return static_cast<int64_t>((2 * numerator + denominator) / (2 * denominator));
}

struct Picture {
  std::vector<uint32_t> pixels;
  int64_t delay = 0;
};

class GifFile final : public FrameSink {
 public:
  ~GifFile() override { Abandon(); }

  bool Open(const std::filesystem::path& path, const RecordFileOptions& options);
  bool Add(uint64_t index, const uint32_t* pixels) override;
  bool Finish(uint64_t end_index) override;
  const std::string& error() const override { return error_; }

 private:
  bool Fail(const std::string& what);
  void Abandon();
  // The held picture has its delay: the one queued before it is written, it takes its place.
  bool Queue(int64_t delay);
  bool Write(const Picture& picture);
  bool WriteOnce(const Picture& picture, int delay);
  static int WriteCallback(GifFileType* gif, const GifByteType* data, int size);

  common::AtomicFile file_;
  GifFileType* gif_ = nullptr;
  int scale_ = 1;
  int height_ = kHeight;
  std::vector<int> source_row_;  // of each written line
  bool holding_ = false;
  std::vector<uint32_t> held_;
  int64_t held_start_ = 0;  // hundredths
  std::optional<Picture> queued_;
  std::vector<uint32_t> written_;  // the picture the file shows so far
  std::vector<uint8_t> indexes_;
  std::vector<GifPixelType> line_;
  bool finished_ = false;
  std::string error_;
};

int GifFile::WriteCallback(GifFileType* gif, const GifByteType* data, int size) {
  auto* self = static_cast<GifFile*>(gif->UserData);
  return self->file_.Write(data, static_cast<size_t>(size)) ? size : 0;
}

bool GifFile::Fail(const std::string& what) {
  if (error_.empty()) {
    error_ = what;
    if (!file_.error().empty()) error_ += ": " + file_.error();
  }
  Abandon();
  return false;
}

void GifFile::Abandon() {
  if (gif_) {
    int ignored = 0;
    EGifCloseFile(gif_, &ignored);
    gif_ = nullptr;
  }
  file_.Discard();
}

bool GifFile::Open(const std::filesystem::path& path, const RecordFileOptions& options) {
  if (auto failure = file_.Open(path, kPartialTag)) return Fail(*failure);
  scale_ = options.scale;
  height_ = (options.four_by_three ? kFourByThreeHeight : kHeight) * scale_;
  source_row_.resize(static_cast<size_t>(height_));
  for (int y = 0; y < height_; ++y) source_row_[static_cast<size_t>(y)] = y * kHeight / height_;
  line_.resize(static_cast<size_t>(kWidth * scale_));
  indexes_.resize(kPixels);
  int code = 0;
  gif_ = EGifOpen(this, WriteCallback, &code);
  if (!gif_) return Fail(std::string("cannot start the GIF: ") + GifErrorString(code));
  EGifSetGifVersion(gif_, true);
  if (EGifPutScreenDesc(gif_, kWidth * scale_, height_, 8, 0, nullptr) != GIF_OK) {
    return Fail("cannot write the GIF");
  }
  // Played over and over, as animated pictures are.
  static const GifByteType kNetscape[] = "NETSCAPE2.0";
  static const GifByteType kLoopForever[] = {1, 0, 0};
  if (EGifPutExtensionLeader(gif_, APPLICATION_EXT_FUNC_CODE) != GIF_OK ||
      EGifPutExtensionBlock(gif_, 11, kNetscape) != GIF_OK ||
      EGifPutExtensionBlock(gif_, 3, kLoopForever) != GIF_OK ||
      EGifPutExtensionTrailer(gif_) != GIF_OK) {
    return Fail("cannot write the GIF");
  }
  return true;
}

bool GifFile::Add(uint64_t index, const uint32_t* pixels) {
  if (!gif_) return false;
  const int64_t start = HundredthsAt(index);
  if (holding_ && start - held_start_ >= kMinDelay) {
    if (!Queue(start - held_start_)) return false;
    held_start_ = start;
  } else if (!holding_) {
    held_start_ = start;
  }
  held_.assign(pixels, pixels + kPixels);
  holding_ = true;
  return true;
}

bool GifFile::Queue(int64_t delay) {
  if (queued_ && !Write(*queued_)) return false;
  if (!queued_) queued_.emplace();
  queued_->pixels.swap(held_);
  queued_->delay = delay;
  return true;
}

// A picture shown longer than one delay can say is followed by pictures of one unchanged pixel.
bool GifFile::Write(const Picture& picture) {
  for (const int delay : GifDelays(picture.delay)) {
    if (!WriteOnce(picture, delay)) return false;
  }
  return true;
}

bool GifFile::WriteOnce(const Picture& picture, int delay) {
  // The rectangle that changed since the picture on show.
  int left = 0, top = 0, right = kWidth, bottom = kHeight;
  if (!written_.empty()) {
    const uint32_t* a = picture.pixels.data();
    const uint32_t* b = written_.data();
    top = kHeight;
    bottom = 0;
    left = kWidth;
    right = 0;
    for (int y = 0; y < kHeight; ++y) {
      const size_t row = static_cast<size_t>(y) * kWidth;
      if (std::memcmp(a + row, b + row, kWidth * sizeof(uint32_t)) == 0) continue;
      top = std::min(top, y);
      bottom = y + 1;
      int x0 = 0;
      while (a[row + static_cast<size_t>(x0)] == b[row + static_cast<size_t>(x0)]) ++x0;
      int x1 = kWidth;
      while (a[row + static_cast<size_t>(x1) - 1] == b[row + static_cast<size_t>(x1) - 1]) --x1;
      left = std::min(left, x0);
      right = std::max(right, x1);
    }
    // Nothing changed: one pixel carries the delay.
    if (bottom == 0) left = 0, top = 0, right = 1, bottom = 1;
  }
  // The rectangle's colours, in the order they come.
  std::vector<uint32_t> colours;
  uint32_t last_colour = 0;
  uint8_t last_index = 0;
  for (int y = top; y < bottom; ++y) {
    for (int x = left; x < right; ++x) {
      const size_t at = static_cast<size_t>(y) * kWidth + static_cast<size_t>(x);
      const uint32_t colour = picture.pixels[at];
      if (colours.empty() || colour != last_colour) {
        auto found = std::find(colours.begin(), colours.end(), colour);
        if (found == colours.end()) {
          if (colours.size() == kGifColours) return Fail("a frame has more than 256 colours");
          colours.push_back(colour);
          found = colours.end() - 1;
        }
        last_colour = colour;
        last_index = static_cast<uint8_t>(found - colours.begin());
      }
      indexes_[at] = last_index;
    }
  }
  int table_size = 2;
  while (table_size < static_cast<int>(colours.size())) table_size *= 2;
  ColorMapObject* map = GifMakeMapObject(table_size, nullptr);
  if (!map) return Fail("out of memory");
  for (size_t i = 0; i < colours.size(); ++i) {
    map->Colors[i] = GifColorType{static_cast<GifByteType>(colours[i] >> 16),
                                  static_cast<GifByteType>(colours[i] >> 8),
                                  static_cast<GifByteType>(colours[i])};
  }
  GraphicsControlBlock control{};
  control.DisposalMode = DISPOSE_DO_NOT;
  control.DelayTime = delay;
  control.TransparentColor = NO_TRANSPARENT_COLOR;
  GifByteType extension[4];
  EGifGCBToExtension(&control, extension);
  // The written rectangle: the scaled columns, and the lines whose source rows changed.
  const int out_left = left * scale_;
  const int out_width = (right - left) * scale_;
  const auto first_line = static_cast<int>(
      std::lower_bound(source_row_.begin(), source_row_.end(), top) - source_row_.begin());
  const auto end_line = static_cast<int>(
      std::lower_bound(source_row_.begin(), source_row_.end(), bottom) - source_row_.begin());
  bool fine = EGifPutExtension(gif_, GRAPHICS_EXT_FUNC_CODE, 4, extension) == GIF_OK &&
              EGifPutImageDesc(gif_, out_left, first_line, out_width, end_line - first_line, false,
                               map) == GIF_OK;
  for (int y = first_line; fine && y < end_line; ++y) {
    const uint8_t* row =
        indexes_.data() + static_cast<size_t>(source_row_[static_cast<size_t>(y)]) * kWidth;
    for (int x = 0; x < out_width; ++x) {
      line_[static_cast<size_t>(x)] = row[left + x / scale_];
    }
    fine = EGifPutLine(gif_, line_.data(), out_width) == GIF_OK;
  }
  GifFreeMapObject(map);
  if (!fine) return Fail("cannot write the GIF");
  written_ = picture.pixels;
  return true;
}

bool GifFile::Finish(uint64_t end_index) {
  if (!gif_ || finished_) return false;
  if (holding_) {
    const int64_t end = std::max(HundredthsAt(end_index), held_start_ + 1);
    const int64_t delay = end - held_start_;
    if (delay >= kMinDelay || !queued_) {
      if (!Queue(std::max<int64_t>(delay, kMinDelay))) return false;
    } else if (queued_->delay + delay >= 2 * kMinDelay) {
      // Too short for a picture of its own: the one before gives it two hundredths.
      queued_->delay += delay - kMinDelay;
      if (!Queue(kMinDelay)) return false;
    } else {
      // The last picture shows in the place of the one before it.
      queued_->pixels.swap(held_);
      queued_->delay += delay;
    }
    if (!Write(*queued_)) return false;
  }
  int code = 0;
  const int closed = EGifCloseFile(gif_, &code);
  gif_ = nullptr;
  if (closed != GIF_OK) return Fail(std::string("cannot end the GIF: ") + GifErrorString(code));
  if (std::optional<std::string> failure = file_.Commit()) {
    error_ = *failure;
    return false;
  }
  finished_ = true;
  return true;
}

}  // namespace

std::unique_ptr<FrameSink> OpenGifFile(const std::filesystem::path& path,
                                       const RecordFileOptions& options, std::string& error) {
  auto file = std::make_unique<GifFile>();
  if (!file->Open(path, options)) {
    error = file->error();
    return nullptr;
  }
  return file;
}

}  // namespace emag::host::recording
