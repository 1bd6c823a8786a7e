// The scan-out, pixel by pixel: colours through palette and DAC, blink and cursor phases, the
// 9th column, and how the CRT controller walks memory (start address, row scan, row height,
// pitch, line compare, pel panning, the window's wrap).
#include "src/pc/scanout.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "src/pc/text_walk.h"
#include "tests/pc/scanout_fixture.h"

namespace emag::pc {
namespace {

constexpr uint8_t kSolid = 0xDB;  // full block in the VGA font

TEST(Widen6To8, SpreadsTheDacRangeOverEightBits) {
  const std::vector<std::pair<uint8_t, uint8_t>> cases = {{0x00, 0x00}, {0x01, 0x04}, {0x15, 0x55},
                                                          {0x20, 0x82}, {0x2A, 0xAA}, {0x3F, 0xFF}};
  for (const auto& [six, eight] : cases) EXPECT_EQ(Widen6To8(six), eight) << int{six};
}

TEST_F(ScanOutTest, Mode3ShowsTheSixteenTextColours) {
  // Blink off, so that all 16 colours can be backgrounds too.
  vga.SetAttribute(attr::kModeControl, 0b0000'0100);
  for (uint8_t c = 0; c < 16; ++c) {
    Put(c, std::string(1, static_cast<char>(kSolid)), c);
    Put(80u + c, " ", static_cast<uint8_t>(c << 4));
  }
  Render();
  for (int c = 0; c < 16; ++c) {
    EXPECT_EQ(Pixel(c * 9 + 4, 8), kMode3Colours[c]) << "foreground " << c;
    EXPECT_EQ(Pixel(c * 9 + 4, 16 + 8), kMode3Colours[c]) << "background " << c;
  }
  EXPECT_EQ(TextColours(vga), kMode3Colours);
}

TEST_F(ScanOutTest, ColoursGoThroughPlaneEnablePaletteColourSelectAndDac) {
  struct Case {
    const char* what;
    std::function<void(VgaAdapter&)> setup;
    int colour;
    uint32_t expected;
  };
  const std::vector<Case> cases = {
      {"plane enable masks bit 3", [](VgaAdapter& v) { v.SetAttribute(0x12, 0x07); }, 9, 0x0000AA},
      {"palette register picks the DAC entry", [](VgaAdapter& v) { v.SetAttribute(1, 0x3F); }, 1,
       0xFFFFFF},
      {"a DAC write shows",
       [](VgaAdapter& v) {
         v.dac()[1] = {63, 63, 0};
       },
       1, 0xFFFF00},
      {"AR14 bits 2-3 give DAC bits 6-7",
       [](VgaAdapter& v) {
         v.SetAttribute(attr::kColorSelect, 0b0000'0100);
         v.dac()[0x41] = {10, 20, 30};
       },
       1, 0x285179},
      {"AR10 bit 7: AR14 bits 0-1 give DAC bits 4-5",
       [](VgaAdapter& v) {
         v.SetAttribute(attr::kModeControl, 0b1000'1100);
         v.SetAttribute(attr::kColorSelect, 0b0000'0001);
         v.dac()[0x17] = {63, 0, 63};
       },
       7, 0xFF00FF},
      {"without AR10 bit 7, AR14 bits 0-1 do nothing",
       [](VgaAdapter& v) { v.SetAttribute(attr::kColorSelect, 0b0000'0011); }, 7, 0xAAAAAA},
  };
  for (const Case& c : cases) {
    Reset();
    c.setup(vga);
    Put(0, std::string(1, static_cast<char>(kSolid)), static_cast<uint8_t>(c.colour));
    Render();
    EXPECT_EQ(Pixel(3, 3), c.expected) << c.what;
    EXPECT_EQ(TextColours(vga)[c.colour], c.expected) << c.what;
  }
}

TEST_F(ScanOutTest, CharacterBlinkPhases) {
  // Left half foreground, right half background.
  SetGlyph(0x01, 0xF0);
  struct Case {
    bool blink_enabled;
    uint8_t attribute;
    uint64_t frame;
    uint32_t foreground;
    uint32_t background;
  };
  const uint32_t black = kMode3Colours[0];
  const uint32_t yellow = kMode3Colours[14];
  const std::vector<Case> cases = {
      {true, 0x8E, 0, yellow, black},
      {true, 0x8E, 15, yellow, black},
      {true, 0x8E, 16, black, black},
      {true, 0x8E, 31, black, black},
      {true, 0x8E, 32, yellow, black},
      {true, 0xCE, 20, kMode3Colours[4], kMode3Colours[4]},
      {true, 0x0E, 16, yellow, black},
      {true, 0xF0, 0, black, kMode3Colours[7]},  // bit 7 is not part of the background
      {false, 0x8E, 16, yellow, kMode3Colours[8]},
      {false, 0xF0, 16, black, kMode3Colours[15]},
  };
  for (const Case& c : cases) {
    vga.SetAttribute(attr::kModeControl, c.blink_enabled ? 0b0000'1100 : 0b0000'0100);
    Put(0, "\x01", c.attribute);
    Render(c.frame);
    const std::string what = "attribute " + std::to_string(c.attribute) + " frame " +
                             std::to_string(c.frame) + (c.blink_enabled ? " blinking" : "");
    EXPECT_EQ(Pixel(1, 5), c.foreground) << what;
    EXPECT_EQ(Pixel(6, 5), c.background) << what;
  }
}

TEST_F(ScanOutTest, CursorShapeAndBlink) {
  struct Case {
    uint8_t start;
    uint8_t end;
    uint64_t frame;
    int first_line;  // -1: no cursor
    int last_line;
  };
  const std::vector<Case> cases = {
      {0x0D, 0x0E, 0, 13, 14},  {0x0D, 0x0E, 7, 13, 14},  {0x0D, 0x0E, 8, -1, -1},
      {0x0D, 0x0E, 15, -1, -1}, {0x0D, 0x0E, 16, 13, 14}, {0x00, 0x0F, 0, 0, 15},
      {0x05, 0x05, 0, 5, 5},    {0x0E, 0x0D, 0, -1, -1},  {0x2D, 0x0E, 0, -1, -1},
  };
  // Cursor on row 2, column 3; the cell is yellow on blue.
  const uint16_t cell = 2 * 80 + 3;
  vga.SetCrtc(crtc::kCursorLocationHigh, static_cast<uint8_t>(cell >> 8));
  vga.SetCrtc(crtc::kCursorLocationLow, static_cast<uint8_t>(cell));
  Put(cell, " ", 0x1E);
  for (const Case& c : cases) {
    vga.SetCrtc(crtc::kCursorStart, c.start);
    vga.SetCrtc(crtc::kCursorEnd, c.end);
    Render(c.frame);
    for (int line = 0; line < 16; ++line) {
      const bool drawn = line >= c.first_line && line <= c.last_line;
      const uint32_t colour = drawn ? kMode3Colours[14] : kMode3Colours[1];
      const int y = 2 * 16 + line;
      for (int x = 0; x < 8; ++x) {
        ASSERT_EQ(Pixel(3 * 9 + x, y), colour)
            << "shape " << int{c.start} << "-" << int{c.end} << " frame " << c.frame << " line "
            << line << " x " << x;
      }
      EXPECT_EQ(Pixel(3 * 9 + 8, y), kMode3Colours[1]) << "the cursor is 8 pixels wide";
    }
  }
}

TEST_F(ScanOutTest, CursorFollowsItsCellAddressAndTheStartAddress) {
  // Page 1 shown, the cursor on its row 1, column 1, in the cell's foreground colour.
  SetStartAddress(2000);
  Latch();
  const uint16_t cell = 2000 + 81;
  vga.SetCrtc(crtc::kCursorLocationHigh, static_cast<uint8_t>(cell >> 8));
  vga.SetCrtc(crtc::kCursorLocationLow, static_cast<uint8_t>(cell));
  Put(cell, " ", 0x4A);
  Render();
  EXPECT_EQ(Pixel(9 + 2, 16 + 13), kMode3Colours[10]);
  EXPECT_EQ(Pixel(9 + 2, 16 + 12), kMode3Colours[4]);
  for (int y = 0; y < Frame::kHeight; ++y) {
    if (y == 16 + 13 || y == 16 + 14) continue;
    ASSERT_NE(Pixel(9 + 2, y), kMode3Colours[10]) << "cursor drawn on line " << y;
  }
}

TEST_F(ScanOutTest, NinthColumnRepeatsTheEighthOnlyForLineCharacters) {
  struct Case {
    uint8_t character;
    bool line_graphics;
    bool extended;
  };
  const std::vector<Case> cases = {
      {0xC0, true, true},  {0xC4, true, true},   {0xDB, true, true},
      {0xDF, true, true},  {0xBF, true, false},  {0xE0, true, false},
      {0x41, true, false}, {0xC4, false, false}, {0xDB, false, false},
  };
  for (const Case& c : cases) {
    SetGlyph(c.character, 0xFF);
    vga.SetAttribute(attr::kModeControl, c.line_graphics ? 0b0000'1100 : 0b0000'1000);
    Put(0, std::string(1, static_cast<char>(c.character)), 0x1F);
    Render();
    EXPECT_EQ(Pixel(7, 0), kMode3Colours[15]) << int{c.character};
    EXPECT_EQ(Pixel(8, 0), c.extended ? kMode3Colours[15] : kMode3Colours[1])
        << int{c.character} << (c.line_graphics ? " with" : " without") << " line graphics";
  }
}

TEST_F(ScanOutTest, EightDotCellsLeaveTheRestOfTheLineInTheOverscanColour) {
  vga.Out(port::kSequencerIndex, 1);
  vga.Out(port::kSequencerData, 0b0000'0001);
  vga.SetAttribute(attr::kOverscan, 0x01);
  SetGlyph(kSolid, 0xFF);
  Put(0, "\xDB\xDB", 0x0F);
  Put(79, "\xDB", 0x0E);
  Render();
  EXPECT_EQ(Pixel(7, 0), kMode3Colours[15]);
  EXPECT_EQ(Pixel(8, 0), kMode3Colours[15]) << "the second cell starts at x=8";
  EXPECT_EQ(Pixel(16, 0), kMode3Colours[0]);
  EXPECT_EQ(Pixel(639, 0), kMode3Colours[14]);
  EXPECT_EQ(Pixel(640, 0), kMode3Colours[1]);
  EXPECT_EQ(Pixel(719, 399), kMode3Colours[1]);
}

TEST_F(ScanOutTest, NoPictureWhenTheScreenIsOffOrInAGraphicsMode) {
  vga.SetAttribute(attr::kOverscan, 0x04);
  Fill(kSolid, 0x0F);
  struct Case {
    const char* what;
    std::function<void(VgaAdapter&)> setup;
    uint32_t colour;
  };
  const std::vector<Case> cases = {
      {"palette address source clear",
       [](VgaAdapter& v) {
         v.In(port::kInputStatus1, 0);
         v.Out(port::kAttributeAddress, 0x00);
       },
       kMode3Colours[4]},
      {"graphics mode", [](VgaAdapter& v) { v.SetGraphicsMode(true); }, 0},
      {"sequencer screen off",
       [](VgaAdapter& v) {
         v.Out(port::kSequencerIndex, 1);
         v.Out(port::kSequencerData, 0b0010'0000);
       },
       0},
  };
  for (const Case& c : cases) {
    VgaAdapter saved = vga;
    c.setup(vga);
    Render();
    for (uint32_t pixel : frame.pixels) ASSERT_EQ(pixel, c.colour) << c.what;
    vga = saved;
  }
}

// Memory whose every cell and scan line looks different, to tell which ones a line shows.
class CrtcWalkTest : public ScanOutTest {
 protected:
  CrtcWalkTest() {
    std::vector<uint8_t> font(256 * 32);
    for (size_t i = 0; i < font.size(); ++i) {
      font[i] = static_cast<uint8_t>((i / 32) * 37 + (i % 32) * 101 + 13);
    }
    vga.LoadGlyphs(0, 256, 32, font.data());
    for (uint32_t cell = 0; cell < 16384; ++cell) {
      const uint32_t row = cell / 80;
      text[2 * cell] = static_cast<uint8_t>(0x21 + cell % 94);
      text[2 * cell + 1] = static_cast<uint8_t>((8 + row % 8) | ((row % 8) << 4));
    }
  }
};

TEST_F(CrtcWalkTest, StartAddressAndPresetRowScan) {
  SetStartAddress(2000);
  vga.SetCrtc(crtc::kPresetRowScan, 5);
  Latch();
  Render();
  ExpectLineShows(0, 2000, 5);
  ExpectLineShows(10, 2000, 15);
  ExpectLineShows(11, 2080, 0);
  ExpectLineShows(399, 2000 + 25 * 80, 4);
}

TEST_F(CrtcWalkTest, WritesShowOnlyOnceLatched) {
  SetStartAddress(2000);
  vga.SetCrtc(crtc::kPresetRowScan, 5);
  Render();
  ExpectLineShows(0, 0, 0);
  vga.LatchAtRetraceStart();
  Render();
  ExpectLineShows(0, 2000, 0);
}

TEST_F(CrtcWalkTest, RowHeightAndPitch) {
  vga.SetCrtc(crtc::kMaximumScanLine, 0x47);  // 8 scan lines a row
  vga.SetCrtc(crtc::kOffset, 0x50);           // 160 cells a row
  Render();
  ExpectLineShows(7, 0, 7);
  ExpectLineShows(8, 160, 0);
  ExpectLineShows(399, 49 * 160, 7);
}

TEST_F(CrtcWalkTest, LineCompareRestartsAtAddressZero) {
  SetStartAddress(2000);
  vga.SetCrtc(crtc::kPresetRowScan, 5);
  Latch();
  const std::vector<int> splits = {320, 0, 255, 256, 398};
  for (int split : splits) {
    SetLineCompare(static_cast<uint16_t>(split));
    Render();
    const int upper = split + 5;
    ExpectLineShows(split, 2000 + static_cast<uint32_t>(upper / 16) * 80, upper % 16);
    ExpectLineShows(split + 1, 0, 0);
    if (split + 17 < 400) ExpectLineShows(split + 17, 80, 0);
  }
  SetLineCompare(0x3FF);
  Render();
  ExpectLineShows(399, 2000 + 25 * 80, 4);
}

TEST_F(CrtcWalkTest, PelPanningShiftsLeftAndShowsPartOfAnotherCell) {
  const std::vector<std::pair<uint8_t, int>> codes = {{8, 0}, {0, 1}, {3, 4},
                                                      {7, 8}, {9, 0}, {15, 0}};
  for (const auto& [code, shift] : codes) {
    vga.SetAttribute(attr::kHorizontalPelPanning, code);
    Latch();
    Render();
    ExpectLineShows(0, 0, 0, shift);
    ExpectLineShows(200, 12 * 80, 8, shift);
  }
}

TEST_F(CrtcWalkTest, PanningOfTheLowerPartFollowsModeControlBit5) {
  SetLineCompare(320);
  vga.SetAttribute(attr::kHorizontalPelPanning, 3);
  Latch();
  Render();
  ExpectLineShows(320, 20 * 80, 0, 4);
  ExpectLineShows(321, 0, 0, 4);
  vga.SetAttribute(attr::kModeControl, 0b0010'1100);
  Render();
  ExpectLineShows(320, 20 * 80, 0, 4);
  ExpectLineShows(321, 0, 0, 0);
}

TEST_F(CrtcWalkTest, AddressesWrapWithinTheTextWindow) {
  // The first row runs 40 cells to the window's end and continues at its start; so does the
  // cursor's address comparison.
  SetStartAddress(16384 - 40);
  Latch();
  vga.SetCrtc(crtc::kCursorLocationLow, 5);
  SetGlyph(0x00, 0x00);
  text[2 * 5] = 0x00;
  Render();
  ExpectLineShows(0, 16384 - 40, 0);
  ExpectLineShows(16, 40, 0);
  const uint8_t attribute = text[2 * 5 + 1];
  EXPECT_EQ(Pixel(45 * 9, 12), kMode3Colours[(attribute >> 4) & 7]);
  EXPECT_EQ(Pixel(45 * 9, 13), kMode3Colours[attribute & 15]);
  EXPECT_EQ(Pixel(45 * 9, 14), kMode3Colours[attribute & 15]);
}

// Every display line of a frame that mixes all it can: all 256 characters (the line-drawing
// ones continue into the 9th column) with glyphs 32 lines high, a preset row scan past the
// character height (the row scan counts on to 31 and wraps without moving the address), rows
// that run past the window's end, a split, and a pel panning that shows part of an 81st cell.
TEST_F(CrtcWalkTest, EveryLineOfAMixedFrameShowsWhatTheWalkSays) {
  std::array<uint8_t, 256 * 32> glyphs;
  uint32_t seed = 7;
  const auto next = [&seed] {
    seed = seed * 1103515245u + 12345u;
    return static_cast<uint8_t>(seed >> 16);
  };
  for (uint8_t& bits : glyphs) bits = next();
  vga.LoadGlyphs(0, 256, 32, glyphs.data());
  for (size_t i = 0; i < text.size(); i += 2) {
    text[i] = next();
    text[i + 1] = static_cast<uint8_t>(next() & 0x7F);
  }
  vga.SetCrtc(crtc::kCursorStart, crtc::cursor_start::kCursorDisable);
  SetStartAddress(16384 - 30);
  vga.SetCrtc(crtc::kPresetRowScan, 20);
  vga.SetAttribute(attr::kHorizontalPelPanning, 2);
  SetLineCompare(300);
  Latch();
  Render();
  for (int y = 0; y < Frame::kHeight; ++y) {
    const TextLine line = DisplayedLine(vga, y);
    ExpectLineShows(y, line.address, line.row_scan, line.pan_shift);
  }
}

TEST_F(ScanOutTest, RenderCellsDrawsWhatTheFrameShows) {
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      const auto character = static_cast<uint8_t>(row * 80 + column);
      Put(static_cast<uint32_t>(row * 80 + column), std::string(1, static_cast<char>(character)),
          static_cast<uint8_t>(character * 7 + row));
    }
  }
  vga.SetCrtc(crtc::kCursorStart, 0x20);
  Render(20);
  CellLook look;
  look.font = kVgaFont8x16.data();
  look.glyph_stride = 16;
  look.blink_on_phase = false;
  look.colours = kMode3Colours;
  std::vector<uint32_t> pixels(720 * 400);
  RenderCells(text.data(), 80, 25, 16, look, pixels.data(), 720);
  EXPECT_EQ(pixels, frame.pixels);
}

}  // namespace
}  // namespace emag::pc
