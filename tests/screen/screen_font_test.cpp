// The screen font's named glyphs, and that its box-drawing glyphs join their neighbours.
#include "src/screen/screen_font.h"

#include <gtest/gtest.h>

#include <array>

namespace emag::screen {
namespace {

std::array<uint8_t, 16> Glyph(int code) {
  std::array<uint8_t, 16> rows{};
  for (int i = 0; i < 16; ++i) rows[i] = ScreenFont[static_cast<size_t>(code * 16 + i)];
  return rows;
}

TEST(ScreenFont, NamedGlyphsAreExact) {
  EXPECT_EQ(Glyph(0x41), (std::array<uint8_t, 16>{0x00, 0x00, 0x00, 0x7E, 0xC3, 0xC3, 0xC3, 0xF7,
                                                  0xEF, 0xC3, 0xC3, 0xC3, 0x00, 0x00, 0x00, 0x00}));
  for (int row = 0; row < 16; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Glyph(0xB0)[row], row % 2 == 0 ? 0x11 : 0x44);
    EXPECT_EQ(Glyph(0xDB)[row], 0xFF);
    EXPECT_EQ(Glyph(0xDC)[row], row >= 7 ? 0xFF : 0x00);
    EXPECT_EQ(Glyph(0xDF)[row], row <= 6 ? 0xFF : 0x00);
  }
}

TEST(ScreenFont, OnlyThreeGlyphsAreBlank) {
  for (int code = 0; code < 256; ++code) {
    const std::array<uint8_t, 16> rows = Glyph(code);
    const bool blank = std::all_of(rows.begin(), rows.end(), [](uint8_t r) { return r == 0; });
    EXPECT_EQ(blank, code == 0x00 || code == 0x20 || code == 0xFF) << std::hex << code;
  }
}

// Which edges of the cell each box-drawing glyph reaches: up, down, left, right.
TEST(ScreenFont, BoxDrawingGlyphsReachExactlyTheirEdges) {
  struct Arms {
    int code;
    bool up, down, left, right;
  };
  const Arms glyphs[] = {
      {0xB3, 1, 1, 0, 0}, {0xB4, 1, 1, 1, 0}, {0xB5, 1, 1, 1, 0}, {0xB6, 1, 1, 1, 0},
      {0xB7, 0, 1, 1, 0}, {0xB8, 0, 1, 1, 0}, {0xB9, 1, 1, 1, 0}, {0xBA, 1, 1, 0, 0},
      {0xBB, 0, 1, 1, 0}, {0xBC, 1, 0, 1, 0}, {0xBD, 1, 0, 1, 0}, {0xBE, 1, 0, 1, 0},
      {0xBF, 0, 1, 1, 0}, {0xC0, 1, 0, 0, 1}, {0xC1, 1, 0, 1, 1}, {0xC2, 0, 1, 1, 1},
      {0xC3, 1, 1, 0, 1}, {0xC4, 0, 0, 1, 1}, {0xC5, 1, 1, 1, 1}, {0xC6, 1, 1, 0, 1},
      {0xC7, 1, 1, 0, 1}, {0xC8, 1, 0, 0, 1}, {0xC9, 0, 1, 0, 1}, {0xCA, 1, 0, 1, 1},
      {0xCB, 0, 1, 1, 1}, {0xCC, 1, 1, 0, 1}, {0xCD, 0, 0, 1, 1}, {0xCE, 1, 1, 1, 1},
      {0xCF, 1, 0, 1, 1}, {0xD0, 1, 0, 1, 1}, {0xD1, 0, 1, 1, 1}, {0xD2, 0, 1, 1, 1},
      {0xD3, 1, 0, 0, 1}, {0xD4, 1, 0, 0, 1}, {0xD5, 0, 1, 0, 1}, {0xD6, 0, 1, 0, 1},
      {0xD7, 1, 1, 1, 1}, {0xD8, 1, 1, 1, 1}, {0xD9, 1, 0, 1, 0}, {0xDA, 0, 1, 0, 1},
  };
  for (const Arms& g : glyphs) {
    SCOPED_TRACE(g.code);
    const std::array<uint8_t, 16> rows = Glyph(g.code);
    uint8_t any_row = 0;
    for (const uint8_t r : rows) any_row = static_cast<uint8_t>(any_row | r);
    EXPECT_EQ(rows[0] != 0, g.up);
    EXPECT_EQ(rows[15] != 0, g.down);
    EXPECT_EQ((any_row & 0x80) != 0, g.left);
    EXPECT_EQ((any_row & 0x01) != 0, g.right);
  }
}

// A vertical stroke leaving the bottom of one glyph must enter the top of the glyph below at
// the same columns, and a horizontal one the next glyph at the same scan lines.
TEST(ScreenFont, LinesOfTheSameKindLineUp) {
  EXPECT_EQ(Glyph(0xB3)[15], Glyph(0xC5)[0]);  // single verticals
  EXPECT_EQ(Glyph(0xBA)[15], Glyph(0xCE)[0]);  // double verticals
  EXPECT_EQ(Glyph(0xDA)[15], Glyph(0xB3)[0]);
  EXPECT_EQ(Glyph(0xC9)[15], Glyph(0xBA)[0]);
  for (int row = 0; row < 16; ++row) {
    SCOPED_TRACE(row);
    EXPECT_EQ(Glyph(0xC4)[row] & 1, Glyph(0xC5)[row] >> 7);  // single horizontals
    EXPECT_EQ(Glyph(0xCD)[row] & 1, Glyph(0xCE)[row] >> 7);  // double horizontals
    EXPECT_EQ(Glyph(0xC9)[row] & 1, Glyph(0xBB)[row] >> 7);
  }
}

}  // namespace
}  // namespace emag::screen
