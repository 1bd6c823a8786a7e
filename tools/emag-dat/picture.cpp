#include "tools/emag-dat/picture.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "src/art/art.h"
#include "src/art/colours.h"
#include "src/pc/machine.h"
#include "src/pc/scanout.h"
#include "src/pc/vga_font.h"
#include "src/screen/console_objects.h"
#include "tools/emag-dat/pipe_text.h"

namespace emag::dat {

namespace {

constexpr int kCellWidth = 9;
constexpr int kCellHeight = 16;

float ToLinear(int v) {
  const float c = static_cast<float>(v) / 255.0f;
  return c <= 0.04045f ? c / 12.92f : std::pow((c + 0.055f) / 1.055f, 2.4f);
}

uint32_t ToSrgb(float linear) {
  const float c = std::clamp(linear, 0.0f, 1.0f);
  const float s = c <= 0.0031308f ? c * 12.92f : 1.055f * std::pow(c, 1.0f / 2.4f) - 0.055f;
  return static_cast<uint32_t>(std::lround(s * 255.0f));
}

// For each destination pixel along one axis, the source pixels it covers and how much of
// each: the weights of a box filter as wide as the scale.
struct Tap {
  int first = 0;
  std::vector<float> weights;
};

std::vector<Tap> Taps(int source, int destination) {
  std::vector<Tap> taps(static_cast<size_t>(destination));
  const double scale = static_cast<double>(source) / destination;
  for (int d = 0; d < destination; ++d) {
    const double from = d * scale, to = (d + 1) * scale;
    Tap& tap = taps[static_cast<size_t>(d)];
    tap.first = static_cast<int>(std::floor(from));
    const int last = std::min(source - 1, static_cast<int>(std::ceil(to)) - 1);
    for (int s = tap.first; s <= last; ++s) {
      const double covered = std::min<double>(to, s + 1) - std::max<double>(from, s);
      tap.weights.push_back(static_cast<float>(covered / scale));
    }
  }
  return taps;
}

}  // namespace

Image ScaleSmooth(const Image& source, int width, int height) {
  static const std::array<float, 256> linear = [] {
    std::array<float, 256> t{};
    for (int v = 0; v < 256; ++v) t[static_cast<size_t>(v)] = ToLinear(v);
    return t;
  }();
  const std::vector<Tap> across = Taps(source.width, width);
  const std::vector<Tap> down = Taps(source.height, height);
  // Across first, into linear light, three channels a pixel.
  std::vector<float> rows(static_cast<size_t>(source.height) * static_cast<size_t>(width) * 3);
  for (int y = 0; y < source.height; ++y) {
    const uint32_t* in = source.pixels.data() + static_cast<size_t>(y) * source.width;
    float* out = rows.data() + static_cast<size_t>(y) * width * 3;
    for (int x = 0; x < width; ++x) {
      const Tap& tap = across[static_cast<size_t>(x)];
      float r = 0, g = 0, b = 0;
      for (size_t k = 0; k < tap.weights.size(); ++k) {
        const uint32_t p = in[tap.first + static_cast<int>(k)];
        r += tap.weights[k] * linear[p >> 16 & 0xFF];
        g += tap.weights[k] * linear[p >> 8 & 0xFF];
        b += tap.weights[k] * linear[p & 0xFF];
      }
      out[3 * x] = r, out[3 * x + 1] = g, out[3 * x + 2] = b;
    }
  }
  Image result;
  result.width = width;
  result.height = height;
  result.pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    const Tap& tap = down[static_cast<size_t>(y)];
    for (int x = 0; x < width; ++x) {
      float r = 0, g = 0, b = 0;
      for (size_t k = 0; k < tap.weights.size(); ++k) {
        const float* p = rows.data() + (static_cast<size_t>(tap.first) + k) * width * 3 + 3 * x;
        r += tap.weights[k] * p[0];
        g += tap.weights[k] * p[1];
        b += tap.weights[k] * p[2];
      }
      result.pixels[static_cast<size_t>(y) * width + x] =
          ToSrgb(r) << 16 | ToSrgb(g) << 8 | ToSrgb(b);
    }
  }
  return result;
}

Image Canvas(int width, int height, uint32_t rgb) {
  Image canvas;
  canvas.width = width;
  canvas.height = height;
  canvas.pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), rgb);
  return canvas;
}

void Paste(Image& canvas, const Image& picture, int x, int y) {
  for (int py = 0; py < picture.height; ++py) {
    const int cy = y + py;
    if (cy < 0 || cy >= canvas.height) continue;
    for (int px = 0; px < picture.width; ++px) {
      const int cx = x + px;
      if (cx < 0 || cx >= canvas.width) continue;
      canvas.pixels[static_cast<size_t>(cy) * canvas.width + cx] =
          picture.pixels[static_cast<size_t>(py) * picture.width + px];
    }
  }
}

void Outline(Image& canvas, int x, int y, int width, int height, uint32_t rgb) {
  Image line = Canvas(width, 1, rgb);
  Paste(canvas, line, x, y);
  Paste(canvas, line, x, y + height - 1);
  line = Canvas(1, height, rgb);
  Paste(canvas, line, x, y);
  Paste(canvas, line, x + width - 1, y);
}

void DrawPipeText(Image& canvas, int x, int y, std::string_view text, int columns) {
  columns = std::clamp(columns, 0, kColumns);
  if (columns == 0) return;
  const std::vector<uint8_t> cells = PipeTextCells(text);
  pc::CellLook look;
  look.font = pc::kVgaFont8x16.data();
  look.glyph_stride = 16;
  look.colours = kTextColours;
  Image line = Canvas(columns * kCellWidth, kCellHeight, 0);
  pc::RenderCells(cells.data(), columns, 1, kCellHeight, look, line.pixels.data(), line.width);
  Paste(canvas, line, x, y);
}

}  // namespace emag::dat
