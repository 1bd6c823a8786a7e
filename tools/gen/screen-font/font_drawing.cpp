#include "tools/gen/screen-font/font_drawing.h"

#include <cstdio>

#include "tools/gen/hex_digit.h"

namespace emag::gen {
namespace {

constexpr int kGlyphs = 256;
constexpr int kRows = 16;
constexpr int kColumns = 8;

bool IsSeparator(const std::string& line) {
  if (line.empty()) return true;
  return line[0] == '#' && (line.size() == 1 || line[1] == ' ');
}

std::string GlyphName(int code) {
  char name[16];
  std::snprintf(name, sizeof name, "%02Xh", code);
  return name;
}

}  // namespace

bool ParseFontDrawing(std::istream& in, std::array<uint8_t, 4096>& font, std::string& error) {
  font.fill(0);
  std::string line;
  int line_number = 0;
  auto fail = [&](const std::string& message) {
    error = "line " + std::to_string(line_number) + ": " + message;
    return false;
  };
  for (int code = 0; code < kGlyphs; ++code) {
    bool found = false;
    while (std::getline(in, line)) {
      ++line_number;
      if (!IsSeparator(line)) {
        found = true;
        break;
      }
    }
    if (!found) return fail("the drawing ends before glyph " + GlyphName(code));
    const bool header = line.size() >= 8 && line.compare(0, 6, "glyph ") == 0 &&
                        HexValue(line[6]) >= 0 && HexValue(line[7]) >= 0 &&
                        (line.size() == 8 || line[8] == ' ');
    if (!header) return fail("expected the header \"glyph " + GlyphName(code).substr(0, 2) + "\"");
    const int named = HexValue(line[6]) * 16 + HexValue(line[7]);
    if (named != code) {
      return fail("glyph " + GlyphName(named) + " out of order: expected glyph " + GlyphName(code));
    }
    for (int row = 0; row < kRows; ++row) {
      if (!std::getline(in, line)) {
        ++line_number;
        return fail("glyph " + GlyphName(code) + " ends after " + std::to_string(row) +
                    " of its 16 rows");
      }
      ++line_number;
      if (line.size() != kColumns) {
        return fail("glyph " + GlyphName(code) + ", row " + std::to_string(row) + ": " +
                    std::to_string(line.size()) + " characters instead of 8");
      }
      uint8_t bits = 0;
      for (int column = 0; column < kColumns; ++column) {
        const char c = line[column];
        if (c != '#' && c != '.') {
          return fail("glyph " + GlyphName(code) + ", row " + std::to_string(row) + ": '" +
                      std::string(1, c) + "' is neither '#' nor '.'");
        }
        if (c == '#') bits = static_cast<uint8_t>(bits | 0x80 >> column);
      }
      font[static_cast<size_t>(code * kRows + row)] = bits;
    }
  }
  while (std::getline(in, line)) {
    ++line_number;
    if (!IsSeparator(line)) return fail("text after the last glyph");
  }
  return true;
}

}  // namespace emag::gen
