#include "src/host/sdl/scaler.h"

#include <algorithm>
#include <cstring>

namespace emag::host::sdl {

FrameScaler::FrameScaler(int source_width, int source_height, int width, int height, int prescale_x,
                         int prescale_y, bool linear)
    : source_width_(source_width),
      width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      columns_(Taps(source_width, width_, prescale_x, linear)),
      rows_(Taps(source_height, height_, prescale_y, linear)) {
  for (const Tap& tap : columns_) {
    first_column_.push_back(static_cast<uint32_t>(tap.first));
    second_column_.push_back(static_cast<uint32_t>(tap.second));
    column_weight_.push_back(tap.weight);
  }
  for (auto& buffer : buffers_) buffer.resize(static_cast<size_t>(width_));
  for (int factor = 1; factor <= 4 && repeat_ == 0; ++factor) {
    if (width_ != source_width * factor) continue;
    bool repeats = true;
    for (int x = 0; x < width_; ++x) {
      const Tap& tap = columns_[static_cast<size_t>(x)];
      repeats = repeats && tap.weight == 0 && tap.first == x / factor;
    }
    if (repeats) repeat_ = factor;
  }
}

std::vector<FrameScaler::Tap> FrameScaler::Taps(int source, int output, int factor, bool linear) {
  std::vector<Tap> taps(static_cast<size_t>(output));
  factor = std::max(factor, 1);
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
    if (num > 0) {
      at = num / den;
      weight = (num % den * 256 + den / 2) / den;
      if (weight == 256) {
        ++at;
        weight = 0;
      }
    }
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

template <int kFactor>
void Repeat(const uint32_t* __restrict line, uint32_t* __restrict out, int count) {
  for (int i = 0; i < count; ++i) {
    for (int k = 0; k < kFactor; ++k) out[i * kFactor + k] = line[i];
  }
}

}  // namespace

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
  const uint32_t* __restrict first = first_column_.data();
  const uint32_t* __restrict second = second_column_.data();
  const uint32_t* __restrict weights = column_weight_.data();
  for (int x = 0; x < width_; ++x) {
    const uint32_t a = line[first[x]];
    const uint32_t b = line[second[x]];
    const uint32_t w = weights[x];
    // Red and blue share one multiply, 16 bits apart; green has its own.
    const uint32_t red_blue =
        ((a & 0xFF00FFu) * (256 - w) + (b & 0xFF00FFu) * w + 0x800080u) >> 8 & 0xFF00FFu;
    const uint32_t green = ((a & 0xFF00u) * (256 - w) + (b & 0xFF00u) * w + 0x8000u) >> 8 & 0xFF00u;
    out[x] = red_blue | green;
  }
}

const uint32_t* FrameScaler::Widened(const uint32_t* source, size_t source_stride, int line,
                                     int keep) {
  for (int i = 0; i < 2; ++i) {
    if (buffer_line_[i] == line) return buffers_[i].data();
  }
  const uint32_t* pixels = source + static_cast<size_t>(line) * source_stride;
  const size_t bytes = static_cast<size_t>(source_width_) * sizeof(uint32_t);
  for (int i = 0; i < 2; ++i) {
    const int held = buffer_line_[i];
    if (held < 0 ||
        std::memcmp(source + static_cast<size_t>(held) * source_stride, pixels, bytes) != 0) {
      continue;
    }
    // The same pixels: the widened line serves both.
    if (held != keep) buffer_line_[i] = line;
    return buffers_[i].data();
  }
  // Into the buffer that does not hold the line still needed, else the older one.
  int slot = buffer_line_[0] <= buffer_line_[1] ? 0 : 1;
  if (buffer_line_[slot] == keep && keep >= 0) slot = 1 - slot;
  Widen(pixels, buffers_[slot].data());
  buffer_line_[slot] = line;
  return buffers_[slot].data();
}

namespace {

// Two widened lines blended byte by byte, `weight` 256ths of the second.
void Blend(const uint32_t* first, const uint32_t* second, uint32_t weight, uint32_t* out,
           int width) {
  const auto* __restrict a = reinterpret_cast<const uint8_t*>(first);
  const auto* __restrict b = reinterpret_cast<const uint8_t*>(second);
  auto* __restrict o = reinterpret_cast<uint8_t*>(out);
  const auto wa = static_cast<uint16_t>(256 - weight);
  const auto wb = static_cast<uint16_t>(weight);
  const size_t bytes = static_cast<size_t>(width) * sizeof(uint32_t);
  for (size_t i = 0; i < bytes; ++i) {
    o[i] = static_cast<uint8_t>(static_cast<uint16_t>(a[i] * wa + b[i] * wb + 128) >> 8);
  }
}

}  // namespace

void FrameScaler::Scale(const uint32_t* source, size_t source_stride, uint32_t* out,
                        size_t out_stride, int first_row, int end_row) {
  // The frame's pixels may have changed since the last call.
  buffer_line_[0] = buffer_line_[1] = -1;
  first_row = std::max(first_row, 0);
  end_row = std::min(end_row, height_);
  const size_t row_bytes = static_cast<size_t>(width_) * sizeof(uint32_t);
  for (int y = first_row; y < end_row; ++y) {
    const Tap& tap = rows_[static_cast<size_t>(y)];
    uint32_t* target = out + static_cast<size_t>(y) * out_stride;
    const uint32_t* a = Widened(source, source_stride, tap.first, -1);
    const uint32_t* b = tap.weight ? Widened(source, source_stride, tap.second, tap.first) : a;
    if (a == b) {
      std::memcpy(target, a, row_bytes);
    } else {
      Blend(a, b, tap.weight, target, width_);
    }
  }
}

}  // namespace emag::host::sdl
