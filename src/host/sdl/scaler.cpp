/*
 * Resizes a frame of 32-bit pixels to the window's picture in two passes, across and then down.
 * The constructor works out, for each output column and row, which one or two source pixels feed
 * it and with what weight, and settles on the quickest way to widen a line that those columns
 * allow. Scale then walks the output rows in order, gets the one or two widened lines a row needs
 * through Widened, and copies or blends them into the target. The two line buffers belong to the
 * object and are rewritten by Scale, so one object cannot serve two Scale calls at once.
 */
#include "src/host/sdl/scaler.h"

#include <algorithm>
#include <cstring>

#if (defined(__x86_64__) || defined(__i386__)) && (defined(__GNUC__) || defined(__clang__))
// The SSSE3 and AVX2 functions carry their own target attributes, so no compiler flag has to
// enable those instructions for the whole file. In return they may only be entered after HasSsse3
// or HasAvx2 has said yes.
#define EMAG_SCALER_SSSE3 1
#include <immintrin.h>
#endif

namespace emag::host::sdl {

namespace {
// The weights in 128ths, so that a pair of them fits the signed bytes of SSSE3's byte
// multiply-add.
constexpr int kColumnLevels = 128;
// The blends have this scale written into them as shifts by 7, a rounding term of 64 and, in
// places, a literal 128, so neither constant can change alone.
constexpr int kRowLevels = 128;

#ifdef EMAG_SCALER_SSSE3
// The static local asks the processor once; later calls only read the answer.
bool HasSsse3() {
  static const bool has = __builtin_cpu_supports("ssse3");
  return has;
}
bool HasAvx2() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}
#endif
}  // namespace

// Taps for the columns and rows read width_ and height_, which works because the class declares
// those members before columns_ and rows_. A negative size becomes 0 and gives empty taps.
FrameScaler::FrameScaler(int source_width, int source_height, int width, int height, int prescale_x,
                         int prescale_y, bool linear)
    : source_width_(source_width),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      columns_(Taps(source_width, width_, prescale_x, linear, kColumnLevels)),
      rows_(Taps(source_height, height_, prescale_y, linear, kRowLevels)) {
  // The column taps are split into three flat arrays for the inner loops, which then read each
  // value by the output column's index.
  for (const Tap& tap : columns_) {
    first_column_.push_back(static_cast<uint32_t>(tap.first));
    second_column_.push_back(static_cast<uint32_t>(tap.second));
    column_weight_.push_back(tap.weight);
  }
  for (auto& buffer : buffers_) buffer.resize(static_cast<size_t>(width_));
  // A width that is a whole multiple is not enough, so every tap is checked too. From 720 to 1440
  // with a prescale of 2, column 3 takes pixel 1 with weight 0 and the factor 2 holds; with a
  // prescale of 1 and linear filtering the same column has weight 32, and repeat_ stays 0.
  for (int factor = 1; factor <= 4 && repeat_ == 0; ++factor) {
    if (width_ != source_width * factor) continue;
    bool repeats = true;
    for (int x = 0; x < width_; ++x) {
      const Tap& tap = columns_[static_cast<size_t>(x)];
      repeats = repeats && tap.weight == 0 && tap.first == x / factor;
    }
    if (repeats) repeat_ = factor;
  }
  if (repeat_ == 0) PrepareShuffles();
}

// Positions are found in the enlarged picture and divided by the factor to get source pixels. With
// 720 pixels, factor 2 and 1600 outputs, column 4 lands at enlarged pixel 3 with weight 70; pixels
// 3 and 4 come from source pixels 1 and 2, so it blends. Column 3 lands between enlarged pixels 2
// and 3, both from source pixel 1, so its weight is dropped to 0.
std::vector<FrameScaler::Tap> FrameScaler::Taps(int source, int output, int factor, bool linear,
                                                int levels) {
  std::vector<Tap> taps(static_cast<size_t>(output));
  factor = std::max(factor, 1);
  // 64 bits, so that the products with output positions below do not overflow an int.
  const int64_t prescaled = static_cast<int64_t>(source) * factor;
  for (int o = 0; o < output; ++o) {
    Tap& tap = taps[static_cast<size_t>(o)];
    if (!linear) {
      tap.first = tap.second = static_cast<int>(o * prescaled / output / factor);
      continue;
    }
    // The output pixel's centre in the enlarged picture: (o + 1/2) * prescaled / output - 1/2,
    // kept as the fraction num / den.
    const int64_t num = (2 * int64_t{o} + 1) * prescaled - output;
    const int64_t den = 2 * int64_t{output};
    int64_t at = 0;
    int64_t weight = 0;
    // Outputs whose centre lies before that of the first enlarged pixel stay at position 0 with no
    // weight.
    if (num > 0) {
      at = num / den;
      weight = (num % den * levels + den / 2) / den;
      // Rounding can reach a full 128, which is the next pixel alone. Carrying it over keeps
      // weights within 0 to 127, which the signed bytes of the vector code require.
      if (weight == levels) {
        ++at;
        weight = 0;
      }
    }
    // The last enlarged pixel has no right neighbour, so clamping here keeps `second` inside the
    // source.
    if (at >= prescaled - 1) {
      at = prescaled - 1;
      weight = 0;
    }
    tap.first = static_cast<int>(at / factor);
    tap.second = weight ? static_cast<int>((at + 1) / factor) : tap.first;
    tap.weight = tap.second != tap.first ? static_cast<uint32_t>(weight) : 0;
  }
  return taps;
}

FrameScaler::Rows FrameScaler::RowsOf(int first_line, int end_line) const {
  Rows rows;
  if (first_line >= end_line) return rows;
  int y = 0;
  while (y < height_ && rows_[static_cast<size_t>(y)].second < first_line) ++y;
  rows.first = y;
  while (y < height_ && rows_[static_cast<size_t>(y)].first < end_line) ++y;
  rows.end = y;
  return rows;
}

namespace {

// The factor is a template argument, so the inner loop has a length fixed at compile time.
template <int kFactor>
void Repeat(const uint32_t* __restrict line, uint32_t* __restrict out, int count) {
  for (int i = 0; i < count; ++i) {
    for (int k = 0; k < kFactor; ++k) out[i * kFactor + k] = line[i];
  }
}

}  // namespace

// Tries the ways from cheapest to dearest: whole-pixel repeats, then prepared shuffles, then the
// plain loop. `line` and `out` must not overlap.
void FrameScaler::Widen(const uint32_t* __restrict line, uint32_t* __restrict out) const {
  switch (repeat_) {
    case 1:
      std::memcpy(out, line, static_cast<size_t>(width_) * sizeof(uint32_t));
      return;
    case 2:
      return Repeat<2>(line, out, source_width_);
    case 3:
      return Repeat<3>(line, out, source_width_);
    case 4:
      return Repeat<4>(line, out, source_width_);
    default:
      break;
  }
  if (!shuffles_.empty()) return WidenShuffled(line, out);
  const uint32_t* __restrict first = first_column_.data();
  const uint32_t* __restrict second = second_column_.data();
  const uint32_t* __restrict weights = column_weight_.data();
  for (int x = 0; x < width_; ++x) {
    const uint32_t a = line[first[x]];
    const uint32_t b = line[second[x]];
    const uint32_t w = weights[x];
    // Red and blue share one multiply, 16 bits apart; green has its own.
    const uint32_t red_blue =
        ((a & 0xFF00FFu) * (128 - w) + (b & 0xFF00FFu) * w + 0x400040u) >> 7 & 0xFF00FFu;
    // A channel's sum is at most 255 * 128 + 64 = 32704, below 65536, so blue cannot carry into
    // red and nothing overflows 32 bits. The constants 0x400040 and 0x4000 are the rounding 64
    // moved to each channel's place. A weight of 0 returns the first pixel's colour unchanged.
    const uint32_t green = ((a & 0xFF00u) * (128 - w) + (b & 0xFF00u) * w + 0x4000u) >> 7 & 0xFF00u;
    out[x] = red_blue | green;
  }
}

void FrameScaler::PrepareShuffles() {
#ifdef EMAG_SCALER_SSSE3
  // A pair needs two outputs, and its load reads four whole source pixels.
  if (!HasSsse3() || width_ < 2 || source_width_ < 4) return;
  const int pairs = width_ / 2;
  shuffles_.resize(static_cast<size_t>(pairs));
  shuffle_base_.resize(static_cast<size_t>(pairs));
  for (int p = 0; p < pairs; ++p) {
    const Tap& left = columns_[static_cast<size_t>(2 * p)];
    const Tap& right = columns_[static_cast<size_t>(2 * p + 1)];
    // Near the right edge the base moves back so that the 16-byte load ends with the line: with
    // 720 pixels, a pair starting at pixel 718 loads from 716 and finds its pixels at offsets 2
    // and 3.
    const int base = std::min(left.first, source_width_ - 4);
    if (right.second - base > 3 || left.first < base) {
      // The two outputs lie further apart than four frame pixels (a picture smaller than the
      // frame): the plain loop does it.
      shuffles_.clear();
      shuffle_base_.clear();
      return;
    }
    PairShuffle& shuffle = shuffles_[static_cast<size_t>(p)];
    for (int half = 0; half < 2; ++half) {
      const Tap& tap = half ? right : left;
      // Without a weight the second pixel is the first, taken half and half.
      const int second = tap.weight ? tap.second : tap.first;
      // A weight pair of 128 and 0 would not fit a signed byte. Half and half of the same pixel
      // gives the same result: 200 * 64 + 200 * 64 + 64, shifted by 7, is 200.
      const int weight = tap.weight ? static_cast<int>(tap.weight) : kColumnLevels / 2;
      for (int channel = 0; channel < 4; ++channel) {
        // The bytes to be multiplied and added together must be neighbours. For the right output's
        // channel 2 with its first pixel at offset 1, slot 12 gets source byte 6 and slot 13 the
        // same channel of the second pixel.
        const int at = half * 8 + channel * 2;
        shuffle.bytes[at] = static_cast<uint8_t>((tap.first - base) * 4 + channel);
        shuffle.bytes[at + 1] = static_cast<uint8_t>((second - base) * 4 + channel);
        shuffle.weights[at] = static_cast<int8_t>(kColumnLevels - weight);
        shuffle.weights[at + 1] = static_cast<int8_t>(weight);
      }
    }
    shuffle_base_[static_cast<size_t>(p)] = static_cast<uint32_t>(base);
  }
#endif
}

#ifdef EMAG_SCALER_SSSE3
namespace {

// Sixteen bytes from each of two places, as the low and the high half.
__attribute__((target("avx2"))) inline __m256i Halves(const void* low, const void* high) {
  return _mm256_inserti128_si256(
      _mm256_castsi128_si256(_mm_loadu_si128(static_cast<const __m128i*>(low))),
      _mm_loadu_si128(static_cast<const __m128i*>(high)), 1);
}

// Four pairs of outputs at a time where the processor has AVX2: the byte shuffle works within
// each 128-bit half, so each half takes a pair's four frame pixels of its own. Returns the
// pairs done.
__attribute__((target("avx2"))) size_t WidenFourPairs(const uint32_t* line, uint32_t* out,
                                                      const uint8_t* shuffles,
                                                      const uint32_t* bases, size_t pairs) {
  const __m256i rounding = _mm256_set1_epi16(kColumnLevels / 2);
  size_t p = 0;
  for (; p + 3 < pairs; p += 4) {
    // Each pair occupies 32 bytes of `shuffles`, 16 of byte indices and then 16 of weights, hence
    // the offsets of 16 and 48 for the weights. The sums stay below 32768, so the signed 16-bit
    // lanes do not saturate.
    const __m256i sums_01 = _mm256_add_epi16(
        _mm256_maddubs_epi16(_mm256_shuffle_epi8(Halves(line + bases[p], line + bases[p + 1]),
                                                 Halves(shuffles + 32 * p, shuffles + 32 * p + 32)),
                             Halves(shuffles + 32 * p + 16, shuffles + 32 * p + 48)),
        rounding);
    const __m256i sums_23 = _mm256_add_epi16(
        _mm256_maddubs_epi16(
            _mm256_shuffle_epi8(Halves(line + bases[p + 2], line + bases[p + 3]),
                                Halves(shuffles + 32 * p + 64, shuffles + 32 * p + 96)),
            Halves(shuffles + 32 * p + 80, shuffles + 32 * p + 112)),
        rounding);
    // The pack keeps the halves apart (pairs 0, 2 | 1, 3): put them in order.
    const __m256i packed =
        _mm256_packus_epi16(_mm256_srli_epi16(sums_01, 7), _mm256_srli_epi16(sums_23, 7));
    // 0xD8 takes the 64-bit quarters in the order 0, 2, 1, 3, which swaps the middle two and
    // leaves pairs 0 to 3 in sequence.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 2 * p),
                        _mm256_permute4x64_epi64(packed, 0xD8));
  }
  _mm256_zeroupper();
  return p;
}

}  // namespace

// Reached only with prepared shuffles, which exist only where SSSE3 was found.
__attribute__((target("ssse3"))) void FrameScaler::WidenShuffled(const uint32_t* line,
                                                                 uint32_t* out) const {
  const __m128i rounding = _mm_set1_epi16(kColumnLevels / 2);
  const size_t pairs = shuffles_.size();
  size_t p = 0;
  if (HasAvx2()) {
    // WidenFourPairs steps through the structs as raw bytes, so their size must match its stride.
    static_assert(sizeof(PairShuffle) == 32);
    p = WidenFourPairs(line, out, reinterpret_cast<const uint8_t*>(shuffles_.data()),
                       shuffle_base_.data(), pairs);
  }
  // Continues where the AVX2 loop stopped, two pairs to a store. The shuffles and weights use
  // aligned loads, which PairShuffle's alignas(16) permits; frame pixels and output may start
  // anywhere.
  for (; p + 1 < pairs; p += 2) {
    const PairShuffle& a = shuffles_[p];
    const PairShuffle& b = shuffles_[p + 1];
    const __m128i pixels_a =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + shuffle_base_[p]));
    const __m128i pixels_b =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + shuffle_base_[p + 1]));
    const __m128i pairs_a =
        _mm_shuffle_epi8(pixels_a, _mm_load_si128(reinterpret_cast<const __m128i*>(a.bytes)));
    const __m128i pairs_b =
        _mm_shuffle_epi8(pixels_b, _mm_load_si128(reinterpret_cast<const __m128i*>(b.bytes)));
    const __m128i sums_a = _mm_add_epi16(
        _mm_maddubs_epi16(pairs_a, _mm_load_si128(reinterpret_cast<const __m128i*>(a.weights))),
        rounding);
    const __m128i sums_b = _mm_add_epi16(
        _mm_maddubs_epi16(pairs_b, _mm_load_si128(reinterpret_cast<const __m128i*>(b.weights))),
        rounding);
    const __m128i four = _mm_packus_epi16(_mm_srli_epi16(sums_a, 7), _mm_srli_epi16(sums_b, 7));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 2 * p), four);
  }
  // What is left over: the last pair when there is an odd number of them, and the last column
  // of an odd width.
  for (int x = static_cast<int>(2 * p); x < width_; ++x) {
    // At a width of 7 there are three pairs: the loop above does two of them, and columns 4 to 6
    // are done here with the same weights and rounding, so no seam shows.
    const uint32_t a = line[first_column_[static_cast<size_t>(x)]];
    const uint32_t b = line[second_column_[static_cast<size_t>(x)]];
    const uint32_t w = column_weight_[static_cast<size_t>(x)];
    uint32_t pixel = 0;
    for (int shift = 0; shift <= 24; shift += 8) {
      const uint32_t c = ((a >> shift & 0xFF) * (128 - w) + (b >> shift & 0xFF) * w + 64) >> 7;
      pixel |= c << shift;
    }
    out[x] = pixel;
  }
}
#else
// Lets Widen's call link on other processors; shuffles_ stays empty there, so it is not reached.
void FrameScaler::WidenShuffled(const uint32_t*, uint32_t*) const {}
#endif

// Returns frame line `line` widened, from a buffer when one already holds it or an equal line.
// `keep` names a line whose buffer the caller is still reading, -1 for none. The pointer is good
// only until a later call refills that buffer.
const uint32_t* FrameScaler::Widened(const uint32_t* source, size_t source_stride, int line,
                                     int keep) {
  for (int i = 0; i < 2; ++i) {
    if (buffer_line_[i] == line) return buffers_[i].data();
  }
  const uint32_t* pixels = source + static_cast<size_t>(line) * source_stride;
  const size_t bytes = static_cast<size_t>(source_width_) * sizeof(uint32_t);
  for (int i = 0; i < 2; ++i) {
    const int held = buffer_line_[i];
    // Held lines are compared in the source itself, so the frame must not change during a Scale
    // call.
    if (held < 0 ||
        std::memcmp(source + static_cast<size_t>(held) * source_stride, pixels, bytes) != 0) {
      continue;
    }
    // The same pixels: the widened line serves both.
    if (held != keep) buffer_line_[i] = line;
    // When the match is the kept line, the caller gets the same pointer twice and can copy instead
    // of blending.
    return buffers_[i].data();
  }
  // Into the buffer that does not hold the line still needed, else the older one.
  int slot = buffer_line_[0] <= buffer_line_[1] ? 0 : 1;
  // Rows go downwards, so the lower number is the older line, and an empty buffer's -1 goes first.
  // Overwriting the kept line would spoil the first half of the blend about to be made.
  if (buffer_line_[slot] == keep && keep >= 0) slot = 1 - slot;
  Widen(pixels, buffers_[slot].data());
  buffer_line_[slot] = line;
  return buffers_[slot].data();
}

namespace {

// Two widened lines blended byte by byte, `weight` 128ths of the second.
void BlendPlain(const uint32_t* first, const uint32_t* second, uint32_t weight, uint32_t* out,
                int width) {
  const auto* __restrict a = reinterpret_cast<const uint8_t*>(first);
  const auto* __restrict b = reinterpret_cast<const uint8_t*>(second);
  auto* __restrict o = reinterpret_cast<uint8_t*>(out);
  const auto wa = static_cast<uint16_t>(kRowLevels - weight);
  const auto wb = static_cast<uint16_t>(weight);
  const size_t bytes = static_cast<size_t>(width) * sizeof(uint32_t);
  for (size_t i = 0; i < bytes; ++i) {
    // Bytes of 200 and 100 at weight 32 give 200 * 96 + 100 * 32 + 64 = 22464, which shifts down
    // to 175.
    o[i] = static_cast<uint8_t>(static_cast<uint16_t>(a[i] * wa + b[i] * wb + 64) >> 7);
  }
}

#ifdef EMAG_SCALER_SSSE3
// The same, sixteen bytes at a time: the bytes of both lines interleaved, multiplied by the
// weights and added in pairs by one instruction.
__attribute__((target("ssse3"))) void BlendShuffled(const uint32_t* first, const uint32_t* second,
                                                    uint32_t weight, uint32_t* out, int width) {
  // Both weights must lie within 1 to 127 to stay positive as signed bytes. Scale ensures it by
  // blending only where the tap has a weight, and Taps keeps weights below 128.
  const auto wa = static_cast<int8_t>(kRowLevels - weight);
  const auto wb = static_cast<int8_t>(weight);
  // The arguments run from the highest byte down, so wa falls on the even bytes, where the unpacks
  // put the first line.
  const __m128i weights =
      _mm_set_epi8(wb, wa, wb, wa, wb, wa, wb, wa, wb, wa, wb, wa, wb, wa, wb, wa);
  const __m128i rounding = _mm_set1_epi16(kRowLevels / 2);
  int x = 0;
  for (; x + 4 <= width; x += 4) {
    const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + x));
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + x));
    const __m128i low =
        _mm_add_epi16(_mm_maddubs_epi16(_mm_unpacklo_epi8(a, b), weights), rounding);
    const __m128i high =
        _mm_add_epi16(_mm_maddubs_epi16(_mm_unpackhi_epi8(a, b), weights), rounding);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                     _mm_packus_epi16(_mm_srli_epi16(low, 7), _mm_srli_epi16(high, 7)));
  }
  // The up to three pixels left over; a width of 0 does nothing.
  BlendPlain(first + x, second + x, weight, out + x, width - x);
}

// And thirty-two bytes at a time where the processor has AVX2.
__attribute__((target("avx2"))) void BlendWide(const uint32_t* first, const uint32_t* second,
                                               uint32_t weight, uint32_t* out, int width) {
  const auto wa = static_cast<int8_t>(kRowLevels - weight);
  const auto wb = static_cast<int8_t>(weight);
  // One 16-bit lane holds wa in its low byte and wb in its high byte, the order in which the
  // unpacks interleave the lines.
  const __m256i weights = _mm256_set1_epi16(static_cast<int16_t>(
      static_cast<uint16_t>(static_cast<uint8_t>(wb)) << 8 | static_cast<uint8_t>(wa)));
  const __m256i rounding = _mm256_set1_epi16(kRowLevels / 2);
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(first + x));
    const __m256i b = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(second + x));
    // Within each 128-bit half, as the unpacks and the pack work.
    const __m256i low =
        _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_unpacklo_epi8(a, b), weights), rounding);
    const __m256i high =
        _mm256_add_epi16(_mm256_maddubs_epi16(_mm256_unpackhi_epi8(a, b), weights), rounding);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                        _mm256_packus_epi16(_mm256_srli_epi16(low, 7), _mm256_srli_epi16(high, 7)));
  }
  // The 128-bit code that follows would otherwise pay for the upper halves left in use.
  _mm256_zeroupper();
  // Up to seven pixels remain, of which four can still go through the 128-bit loop.
  BlendShuffled(first + x, second + x, weight, out + x, width - x);
}
#endif

// The widest instructions the processor has are tried first; all three ways round alike and give
// the same bytes.
void Blend(const uint32_t* first, const uint32_t* second, uint32_t weight, uint32_t* out,
           int width) {
#ifdef EMAG_SCALER_SSSE3
  if (HasAvx2()) return BlendWide(first, second, weight, out, width);
  if (HasSsse3()) return BlendShuffled(first, second, weight, out, width);
#endif
  BlendPlain(first, second, weight, out, width);
}

}  // namespace

void FrameScaler::Scale(const uint32_t* source, size_t source_stride, uint32_t* out,
                        size_t out_stride, int first_row, int end_row) {
  // The frame's pixels may have changed since the last call.
  buffer_line_[0] = buffer_line_[1] = -1;
  // Rows outside the picture are cut off, and an empty range draws nothing.
  first_row = std::max(first_row, 0);
  end_row = std::min(end_row, height_);
  const size_t row_bytes = static_cast<size_t>(width_) * sizeof(uint32_t);
  for (int y = first_row; y < end_row; ++y) {
    const Tap& tap = rows_[static_cast<size_t>(y)];
    // Rows are placed by their number in the whole picture, so `out` must point at row 0 even when
    // only later rows are asked for.
    uint32_t* target = out + static_cast<size_t>(y) * out_stride;
    const uint32_t* a = Widened(source, source_stride, tap.first, -1);
    // Passing tap.first as the line to keep stops this second lookup from overwriting what `a`
    // points to.
    const uint32_t* b = tap.weight ? Widened(source, source_stride, tap.second, tap.first) : a;
    // True without a weight, and also when the two frame lines hold equal pixels, where a blend
    // would only reproduce them.
    if (a == b) {
      std::memcpy(target, a, row_bytes);
    } else {
      Blend(a, b, tap.weight, target, width_);
    }
  }
}

}  // namespace emag::host::sdl
