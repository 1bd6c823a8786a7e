// Compressed cells come in runs of 1 to 64 cells, each opened by a byte whose top two bits say
// what the run repeats and whose low six bits are the count minus one:
//
//   00  no repeat: count (character, attribute) pairs follow
//   01  one character, then count attributes
//   10  one attribute, then count characters
//   11  one character and one attribute, for all count cells
//
// Runs are read as one stream over the whole picture, so files whose runs cross row ends
// read the same as those whose runs stop at them.
#include "src/art/xbin.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace emag::dat {

namespace {

constexpr size_t kHeaderBytes = 11;
constexpr size_t kPaletteBytes = 48;
constexpr uint8_t kFlagPalette = 0x01;
constexpr uint8_t kFlagFont = 0x02;
constexpr uint8_t kFlagCompressed = 0x04;
constexpr uint8_t kFlagNonBlink = 0x08;
constexpr uint8_t kFlag512Chars = 0x10;

// Walks the cells of a `width` x `height` picture in order, keeping the first 80 columns.
class CellSink {
 public:
  CellSink(Art& art, size_t width, size_t height)
      : art_(art), width_(width), total_(width * height) {}

  bool full() const { return next_ == total_; }
  void Put(uint8_t ch, uint8_t attr) {
    const size_t x = next_ % width_, y = next_ / width_;
    if (x < static_cast<size_t>(kColumns)) {
      const size_t at = y * kRowBytes + x * 2;
      art_.cells[at] = ch;
      art_.cells[at + 1] = attr;
    }
    ++next_;
  }

 private:
  Art& art_;
  const size_t width_;
  const size_t total_;
  size_t next_ = 0;
};

bool Fail(ArtError& error, const std::string& message) {
  error = {message, 0, 0};
  return false;
}

// Returns false when the data ran out first.
bool ReadCompressed(const uint8_t* p, const uint8_t* end, CellSink& sink) {
  while (!sink.full()) {
    if (p == end) return false;
    const uint8_t code = *p++;
    const int kind = code >> 6;
    const int count = (code & 0x3F) + 1;
    uint8_t ch = 0, attr = 0;
    if (kind == 1 || kind == 3) {
      if (p == end) return false;
      ch = *p++;
    }
    if (kind == 2 || kind == 3) {
      if (p == end) return false;
      attr = *p++;
    }
    for (int i = 0; i < count && !sink.full(); ++i) {
      if (kind == 0) {
        if (end - p < 2) return false;
        ch = *p++;
        attr = *p++;
      } else if (kind == 1 || kind == 2) {
        if (p == end) return false;
        (kind == 1 ? attr : ch) = *p++;
      }
      sink.Put(ch, attr);
    }
  }
  return true;
}

}  // namespace

bool ParseXBin(const uint8_t* data, size_t size, const ImportOptions& options, Art& art,
               ArtError& error) {
  art = Art{};
  // The header says how much to read, so a SAUCE record after the cells is simply left over.
  const size_t content = size;
  if (content < kHeaderBytes || std::memcmp(data, "XBIN\x1A", 5) != 0) {
    return Fail(error, "not an XBin file (no \"XBIN\" header)");
  }
  const size_t width = static_cast<size_t>(data[5] | data[6] << 8);
  const size_t height = static_cast<size_t>(data[7] | data[8] << 8);
  const size_t font_height = data[9];
  const uint8_t flags = data[10];
  if (width > static_cast<size_t>(kColumns) && !options.crop) {
    error = TooWide(width);
    return false;
  }
  if (height > static_cast<size_t>(kMaxRows)) {
    error = TooTall(height);
    return false;
  }

  size_t at = kHeaderBytes;
  if (flags & kFlagPalette) {
    if (content - at < kPaletteBytes) return Fail(error, "the palette is cut short");
    at += kPaletteBytes;
    art.notes.push_back("the embedded palette is not used");
  }
  if (flags & kFlagFont) {
    if (font_height < 1 || font_height > 32) {
      return Fail(error, "font height " + std::to_string(font_height) + " is not 1 to 32");
    }
    const size_t font_bytes = font_height * ((flags & kFlag512Chars) ? 512 : 256);
    if (content - at < font_bytes) return Fail(error, "the font is cut short");
    at += font_bytes;
    art.notes.push_back("the embedded font is not used");
  }
  art.ice = (flags & kFlagNonBlink) != 0 || options.ice;
  GrowRows(art, static_cast<int>(height));
  if (width == 0 || height == 0) return true;

  CellSink sink(art, width, height);
  const uint8_t* p = data + at;
  const uint8_t* end = data + content;
  if (flags & kFlagCompressed) {
    if (!ReadCompressed(p, end, sink)) return Fail(error, "the compressed cells are cut short");
    return true;
  }
  if (static_cast<size_t>(end - p) / 2 < width * height) {
    return Fail(error, "the cells are cut short");
  }
  while (!sink.full()) {
    sink.Put(p[0], p[1]);
    p += 2;
  }
  return true;
}

}  // namespace emag::dat
