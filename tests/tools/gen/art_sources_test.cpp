// The readers of the art sources: what they accept, and that they name what is wrong.
#include <gtest/gtest.h>

#include <sstream>

#include "tools/gen/screen-font/font_drawing.h"
#include "tools/gen/viewer-header/screen_image.h"

namespace emag::gen {
namespace {

// A drawing of 256 glyphs, all blank except glyph 01h, whose top row is set.
std::string Drawing() {
  // Two lines come before the first glyph, and each glyph takes 18: a header, 16 rows and a blank
  // line. The line numbers expected below depend on this layout.
  std::string text = "# a test font\n\n";
  for (int code = 0; code < 256; ++code) {
    char header[32];
    std::snprintf(header, sizeof header, "glyph %02X name\n", code);
    text += header;
    for (int row = 0; row < 16; ++row) text += code == 1 && row == 0 ? "#......#\n" : "........\n";
    text += "\n";
  }
  return text;
}

// Replaces the first occurrence of `from` after `after`.
std::string Replace(std::string text, const std::string& after, const std::string& from,
                    const std::string& to) {
  // An empty after matches at the start, so the whole text is searched. If from is not found,
  // replace throws out_of_range, so a mistyped pattern cannot pass as an unchanged drawing.
  const size_t at = text.find(from, text.find(after));
  return text.replace(at, from.size(), to);
}

TEST(FontDrawing, ReadsGlyphsInCodeOrder) {
  std::istringstream in(Drawing());
  std::array<uint8_t, 4096> font{};
  std::string error;
  ASSERT_TRUE(ParseFontDrawing(in, font, error)) << error;
  // A glyph has 16 bytes, one per row, so glyph 01h starts at byte 16. Its top row has both end
  // pixels set, bits 7 and 0, which gives 81h.
  EXPECT_EQ(font[16], 0x81);
  EXPECT_EQ(font[17], 0x00);
}

TEST(FontDrawing, RejectsMalformedDrawingsNamingGlyphAndLine) {
  struct Case {
    const char* what;
    std::string text;
    std::string message;  // a part of the error
  };
  // Each case breaks this valid drawing in one place. The cut at 40 characters into glyph FFh
  // leaves its 14-character header line and 26 characters of rows, where 16 full rows need 144.
  const std::string good = Drawing();
  // Glyph 41h's header is on line 3 + 18 * 65 = 1173; its row 4 on line 1178.
  const std::vector<Case> cases = {
      {"short row", Replace(good, "glyph 41", "........\n", ".......\n"),
       "line 1174: glyph 41h, row 0: 7 characters"},
      {"stray character",
       Replace(good, "glyph 41", "........\n........\n........\n........\n........\n",
               "........\n........\n........\n........\n...x....\n"),
       "glyph 41h, row 4: 'x'"},
      {"out of order", Replace(good, "", "glyph 41", "glyph 42"), "glyph 42h out of order"},
      {"missing glyphs", good.substr(0, good.find("glyph FF")), "ends before glyph FFh"},
      {"glyph cut short", good.substr(0, good.find("glyph FF") + 40), "glyph FFh ends after"},
      {"extra text", good + "glyph 00\n", "text after the last glyph"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::istringstream in(c.text);
    std::array<uint8_t, 4096> font{};
    std::string error;
    EXPECT_FALSE(ParseFontDrawing(in, font, error));
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

std::string Image(const std::string& text_row, const std::string& colour_row) {
  return "# test\ncolour a 07\ncolour b 4F\n\ntext\n|" + text_row + "|\n\ncolours\n|" + colour_row +
         "|\n";
}

TEST(ScreenImage, ReadsCharactersAndColours) {
  // The row is 80 characters wide but 84 bytes long, because the two block characters take three
  // bytes each in UTF-8. The width must therefore be counted in characters.
  const std::string text_row = "A\u2588\u2591" + std::string(77, ' ');
  const std::string colours = "abb" + std::string(77, 'a');
  std::istringstream in(Image(text_row, colours));
  std::vector<uint8_t> cells;
  int rows = 0;
  std::string error;
  ASSERT_TRUE(ParseScreenImage(in, cells, rows, error)) << error;
  EXPECT_EQ(rows, 1);
  ASSERT_EQ(cells.size(), 160u);
  // Cells come out as character and attribute pairs. The full block becomes DBh and the light
  // shade B0h in code page 437, both with colour b, 4Fh.
  EXPECT_EQ(std::vector<uint8_t>(cells.begin(), cells.begin() + 8),
            (std::vector<uint8_t>{'A', 0x07, 0xDB, 0x4F, 0xB0, 0x4F, ' ', 0x07}));
}

TEST(ScreenImage, RejectsMalformedImages) {
  struct Case {
    const char* what;
    std::string text;
    std::string message;
  };
  // Full-width rows let each case spoil one thing only. The euro sign, for example, is followed by
  // 79 spaces, so the width is right and only the character is at fault.
  const std::string blank(80, ' ');
  const std::string plain(80, 'a');
  const std::vector<Case> cases = {
      {"short row", Image(std::string(79, ' '), plain), "line 6: a row must be"},
      {"undeclared colour", Image(blank, std::string(79, 'a') + "z"),
       "row 1, column 80: undeclared colour"},
      {"no code page 437 character", Image("\u20AC" + std::string(79, ' '), plain),
       "row 1, column 1: no code page 437"},
      {"missing colour rows", "colour a 07\ntext\n|" + blank + "|\n", "1 text rows but 0"},
      {"unknown line", "color a 07\n", "line 1: expected"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::istringstream in(c.text);
    std::vector<uint8_t> cells;
    int rows = 0;
    std::string error;
    EXPECT_FALSE(ParseScreenImage(in, cells, rows, error));
    // Only part of the message is compared, enough to show that the right place and cause are
    // named.
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace emag::gen
