// Whole frames of the scan-out compared with PNGs in tests/pc/golden: the code page in 9-dot
// cells, the blink off phase, the split screen and a panned frame.
#include <gtest/gtest.h>

#include <string>

#include "src/pc/scanout.h"
#include "tests/pc/scanout_fixture.h"
#include "tests/support/golden.h"

namespace emag::pc {
namespace {

using test_support::ExpectFrameMatchesGolden;

class GoldenFrameTest : public ScanOutTest {
 protected:
  // An article page: a numbered line of text in every row from `first_row` on.
  void FillArticle(int first_row, int rows) {
    for (int row = 0; row < rows; ++row) {
      const std::string number = std::to_string(row + 1);
      PutAt(first_row + row, 0, std::string(4 - number.size(), ' ') + number, 0x08);
      PutAt(first_row + row, 5,
            "The quick brown fox jumps over the lazy dog; PACK THE BOX WITH FIVE DOZEN JUGS.",
            static_cast<uint8_t>(row % 3 == 0 ? 0x0F : 0x07));
    }
  }

  // A five-row header with a frame of line characters that reaches both screen edges.
  void FillHeader() {
    PutAt(0, 0, "\xC9" + std::string(78, '\xCD') + "\xBB", 0x1B);
    for (int row = 1; row < 4; ++row) {
      PutAt(row, 0, "\xBA" + std::string(78, ' ') + "\xBA", 0x1B);
    }
    PutAt(4, 0, "\xC8" + std::string(78, '\xCD') + "\xBC", 0x1B);
    PutAt(2, 3, "HEADER", 0x1E);
    PutAt(2, 60, "\xDB\xDB\xDB\xDB\xDB\xDB\xB1\xB1\xB1\xB1", 0x1F);
  }
};

TEST_F(GoldenFrameTest, CodePageInNineDotCells) {
  PutAt(0, 0, " Code page 437 in 9-dot cells " + std::string(50, ' '), 0x1F);
  for (int row = 0; row < 16; ++row) {
    std::string glyphs;
    for (int column = 0; column < 16; ++column) glyphs += static_cast<char>(row * 16 + column);
    PutAt(2 + row, 2, glyphs, 0x07);
    PutAt(2 + row, 20, glyphs, 0x70);
    PutAt(2 + row, 38, glyphs, static_cast<uint8_t>(0x01 + row % 15));
  }
  // Boxes and shades: the single and double lines join across cells, the shades do not.
  PutAt(2, 56, "\xDA\xC4\xC4\xC4\xC4\xC4\xC2\xC4\xC4\xC4\xC4\xC4\xBF", 0x0E);
  PutAt(3, 56, "\xB3     \xB3     \xB3", 0x0E);
  PutAt(4, 56, "\xC3\xC4\xC4\xC4\xC4\xC4\xC5\xC4\xC4\xC4\xC4\xC4\xB4", 0x0E);
  PutAt(5, 56, "\xC0\xC4\xC4\xC4\xC4\xC4\xC1\xC4\xC4\xC4\xC4\xC4\xD9", 0x0E);
  PutAt(7, 56, "\xC9\xCD\xCD\xCD\xCD\xCD\xCB\xCD\xCD\xCD\xCD\xCD\xBB", 0x0B);
  PutAt(8, 56, "\xC8\xCD\xCD\xCD\xCD\xCD\xCA\xCD\xCD\xCD\xCD\xCD\xBC", 0x0B);
  PutAt(10, 56, "\xB0\xB0\xB0\xB0\xB1\xB1\xB1\xB1\xB2\xB2\xB2\xB2", 0x0F);
  PutAt(11, 56, "\xDB\xDB\xDB\xDB\xDC\xDC\xDC\xDC\xDF\xDF\xDF\xDF", 0x0C);
  PutAt(12, 56, "\xDD\xDE\xDD\xDE\xDD\xDE\xDD\xDE\xDD\xDE\xDD\xDE", 0x0A);
  // A prompt with the cursor after it.
  const uint16_t cursor = 20 * 80 + 4;
  vga.SetCrtc(crtc::kCursorLocationHigh, static_cast<uint8_t>(cursor >> 8));
  vga.SetCrtc(crtc::kCursorLocationLow, static_cast<uint8_t>(cursor));
  PutAt(20, 0, "C:\\>", 0x07);
  Render();
  ExpectFrameMatchesGolden(frame, "pc/code_page_9_dot");
}

TEST_F(GoldenFrameTest, BlinkOffPhase) {
  PutAt(1, 2, "Steady white on black", 0x0F);
  PutAt(2, 2, "Blinking white on black", 0x8F);
  PutAt(3, 2, "Blinking yellow on red: the red stays", 0xCE);
  PutAt(4, 2, "Steady yellow on red", 0x4E);
  PutAt(5, 2, "Blinking with bit 7: background from bits 4-6", 0xF1);
  for (int c = 0; c < 16; ++c) PutAt(7, 2 + 3 * c, "\xDB\xDB", static_cast<uint8_t>(0x80 | c));
  Render(16);
  ExpectFrameMatchesGolden(frame, "pc/blink_off_phase");
}

TEST_F(GoldenFrameTest, SplitScreen) {
  // The viewer's layout: an article on page 1 scrolled by 3 rows and 7 scan lines above the
  // split at line 320, the header from address 0 below it.
  FillHeader();
  FillArticle(25, 40);
  SetStartAddress(2000 + 3 * 80);
  vga.SetCrtc(crtc::kPresetRowScan, 7);
  SetLineCompare(320);
  Latch();
  Render();
  ExpectFrameMatchesGolden(frame, "pc/split_screen");
}

TEST_F(GoldenFrameTest, Panned) {
  // Shifted left by 4 pixels: the right edge shows the first 4 pixels of the next row's first
  // cell, a full block.
  FillArticle(0, 40);
  for (int row = 0; row < 26; ++row) PutAt(row, 0, "\xDB", static_cast<uint8_t>(1 + row % 15));
  SetStartAddress(80 + 5);
  vga.SetAttribute(attr::kHorizontalPelPanning, 3);
  Latch();
  Render();
  ExpectFrameMatchesGolden(frame, "pc/panned");
}

}  // namespace
}  // namespace emag::pc
