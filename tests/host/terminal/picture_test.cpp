/*
 * Writes text memory and VGA registers of a pc::Machine directly and checks the Picture that
 * CapturePicture makes of them for a given frame number. Characters come from text memory, rows
 * and cursor from the CRT controller, and colours from the attribute registers and the DAC. Where
 * the scrolling registers change, the two retrace latches run before the capture.
 */
#include "src/host/terminal/picture.h"

#include <gtest/gtest.h>

#include <string>

#include "src/pc/scanout.h"
#include "tests/e2e/fixtures.h"

namespace emag::host::terminal {
namespace {

// Memory row n (from 0) starts with "row n" in attribute 07h, the rest blank.
void LabelRows(pc::Machine& machine) {
  // Forty rows, more than the 25 on display, so that scrolled cases still find labels: a start
  // address of 800 cells shows rows 10 to 34. A row is 80 cells of two bytes, hence 160.
  for (int row = 0; row < 40; ++row) {
    const std::vector<uint8_t> cells = e2e::Cells("row " + std::to_string(row), 0x07);
    machine.memory().CopyToText(static_cast<uint16_t>(row * 160), cells.data(), cells.size());
  }
}

std::string RowText(const Picture& picture, int row) {
  std::string text;
  for (int column = 0; column < kColumns; ++column) {
    text += static_cast<char>(picture.cells[row * kColumns + column].character);
  }
  // For an all-blank row find_last_not_of gives npos, and adding 1 wraps to 0, so the result is
  // empty.
  return text.substr(0, text.find_last_not_of(' ') + 1);
}

// The address counts cells, not bytes, and is split over two 8-bit registers: row 10, column 40 is
// 840, or 348h, written as 03h and 48h.
void SetCursor(pc::VgaAdapter& vga, uint16_t address) {
  vga.SetCrtc(pc::crtc::kCursorLocationHigh, static_cast<uint8_t>(address >> 8));
  vga.SetCrtc(pc::crtc::kCursorLocationLow, static_cast<uint8_t>(address));
}

TEST(TerminalPicture, RowsAndCursorFollowTheStartAddressSplitAndPanning) {
  struct Case {
    const char* name;
    uint16_t start_address;
    // Scan lines of the top row scrolled away, out of 16: at 8 the upper row still counts, at 9
    // the next one does.
    uint8_t preset_row_scan;
    uint8_t pel_panning;
    bool split_at_383;        // the last display row shows memory from address 0
    uint16_t cursor;          // cell address
    int first_row, last_row;  // memory rows shown on display rows 1 and 25
    bool cursor_shown;
    // Counted from the start address: cursor 247 with start 80 is 167 cells in, so row 2, column
    // 7. Below the split, memory counts from 0 again, so cell 5 is on row 24.
    int cursor_row, cursor_column;
  };
  const Case cases[] = {
      {"mode 3", 0, 0, 8, false, 80 * 3 + 7, 0, 24, true, 3, 7},
      {"one row down", 80, 0, 8, false, 80 * 3 + 7, 1, 25, true, 2, 7},
      {"half a row down keeps the upper row", 0, 8, 8, false, 0, 0, 24, true, 0, 0},
      {"more than half shows the lower one", 0, 9, 8, false, 0, 1, 25, false, 0, 0},
      {"panned by a few pixels: whole cells still", 80, 0, 3, false, 81, 1, 25, true, 0, 1},
      {"split: the cursor in the lower part", 160, 0, 8, true, 5, 2, 0, true, 24, 5},
      {"the cursor in memory scrolled off", 800, 0, 8, false, 80 * 2, 10, 34, false, 0, 0},
  };
  for (const Case& c : cases) {
    pc::Machine machine;
    LabelRows(machine);
    pc::VgaAdapter& vga = machine.vga();
    vga.SetCrtc(pc::crtc::kStartAddressHigh, static_cast<uint8_t>(c.start_address >> 8));
    vga.SetCrtc(pc::crtc::kStartAddressLow, static_cast<uint8_t>(c.start_address));
    vga.SetCrtc(pc::crtc::kPresetRowScan, c.preset_row_scan);
    vga.SetAttribute(pc::attr::kHorizontalPelPanning, c.pel_panning);
    if (c.split_at_383) {
      // Line compare 383: CR18 = 7Fh, bit 8 in CR07 bit 4, bit 9 (CR09 bit 6) clear.
      const auto& crtc = vga.crtc_registers();
      vga.SetCrtc(pc::crtc::kLineCompare, 0x7F);
      vga.SetCrtc(pc::crtc::kOverflow, static_cast<uint8_t>(crtc[pc::crtc::kOverflow] | 0x10));
      // This register and the overflow register hold other fields too, so just one bit of each is
      // changed. With 16 lines a row, 383 is the last line of the 24th row, and the 25th starts
      // from address 0.
      vga.SetCrtc(pc::crtc::kMaximumScanLine,
                  static_cast<uint8_t>(crtc[pc::crtc::kMaximumScanLine] & 0xBF));
    }
    SetCursor(vga, c.cursor);
    // A VGA takes up a new start address at vertical retrace, not when it is written, so the
    // latches come after the writes and before the capture.
    vga.LatchAtRetraceStart();
    vga.LatchAtRetraceEnd();
    const Picture picture = CapturePicture(machine, 0);
    EXPECT_EQ(RowText(picture, 0), "row " + std::to_string(c.first_row)) << c.name;
    EXPECT_EQ(RowText(picture, 24), "row " + std::to_string(c.last_row)) << c.name;
    EXPECT_EQ(picture.cursor_shown, c.cursor_shown) << c.name;
    if (c.cursor_shown) {
      EXPECT_EQ(picture.cursor_row, c.cursor_row) << c.name;
      EXPECT_EQ(picture.cursor_column, c.cursor_column) << c.name;
    }
  }
}

TEST(TerminalPicture, TheCursorHidesAsTheCrtControllerHidesIt) {
  const struct {
    const char* name;
    uint8_t start, end;
    bool shown;
  } cases[] = {
      {"underline", 0x0D, 0x0E, true},
      {"block", 0x00, 0x0F, true},
      {"disabled by CR0A bit 5", 0x2D, 0x0E, false},
      {"end above start", 0x0E, 0x0D, false},
  };
  for (const auto& c : cases) {
    pc::Machine machine;
    machine.vga().SetCrtc(pc::crtc::kCursorStart, c.start);
    machine.vga().SetCrtc(pc::crtc::kCursorEnd, c.end);
    SetCursor(machine.vga(), 80 * 10 + 40);
    EXPECT_EQ(CapturePicture(machine, 0).cursor_shown, c.shown) << c.name;
    // The cursor's own blink is the terminal's: every frame shows it alike.
    EXPECT_EQ(CapturePicture(machine, 8).cursor_shown, c.shown) << c.name;
  }
}

TEST(TerminalPicture, ColoursComeFromTheDacThroughTheAttributePalette) {
  pc::Machine machine;
  // Character and attribute bytes alternate. 1Eh is colour 14 on 1, yellow on blue; 0Ah is colour
  // 10 on black.
  const uint8_t cells[] = {'A', 0x1E, ' ', 0x1E, 'B', 0x0A};
  machine.memory().CopyToText(0, cells, sizeof cells);
  const Picture before = CapturePicture(machine, 0);
  EXPECT_EQ(before.cells[0].foreground, 0xFFFF55u);
  EXPECT_EQ(before.cells[0].background, 0x0000AAu);
  // A blank shows its background only.
  EXPECT_EQ(before.cells[1].foreground, 0x0000AAu);

  // Colour 10 is palette register 10, which points at DAC entry 58 in mode 3: a grey there
  // changes the cell drawn in colour 10 and nothing else.
  ASSERT_EQ(machine.vga().attribute_registers()[10], 58);
  machine.vga().dac()[58] = {32, 32, 32};
  const Picture after = CapturePicture(machine, 0);
  EXPECT_EQ(after.cells[2].foreground, static_cast<uint32_t>(pc::Widen6To8(32)) * 0x010101u);
  for (size_t i = 0; i < before.cells.size(); ++i) {
    if (i != 2) {
      EXPECT_EQ(after.cells[i], before.cells[i]) << "cell " << i;
    }
  }
}

TEST(TerminalPicture, BlinkFollowsTheFrameCounterOrGivesBrightBackgrounds) {
  pc::Machine machine;
  const uint8_t cells[] = {'X', 0x9E};  // blinking yellow on blue, or yellow on light blue
  machine.memory().CopyToText(0, cells, sizeof cells);
  ASSERT_TRUE(machine.vga().blink_enabled());
  const Cell on = CapturePicture(machine, 0).cells[0];
  const Cell off = CapturePicture(machine, pc::kCharBlinkPeriodFrames / 2).cells[0];
  EXPECT_EQ(on.foreground, 0xFFFF55u);
  EXPECT_EQ(on.background, 0x0000AAu);
  // In the off half the character takes its background's colour and so disappears.
  EXPECT_EQ(off.foreground, 0x0000AAu);
  EXPECT_EQ(CapturePicture(machine, pc::kCharBlinkPeriodFrames).cells[0], on);

  // AR10 bit 3 clear: bit 7 selects the bright backgrounds and nothing blinks.
  const uint8_t mode = machine.vga().attribute_registers()[pc::attr::kModeControl];
  machine.vga().SetAttribute(pc::attr::kModeControl, static_cast<uint8_t>(mode & ~0x08));
  // This is the frame in which the character was hidden above, so a yellow foreground shows that
  // blinking has stopped. 9Eh now reads as colour 14 on 9.
  const Cell bright = CapturePicture(machine, pc::kCharBlinkPeriodFrames / 2).cells[0];
  EXPECT_EQ(bright.foreground, 0xFFFF55u);
  EXPECT_EQ(bright.background, 0x5555FFu);
}

TEST(TerminalPicture, AGraphicsModeShowsBlack) {
  pc::Machine machine;
  // Blank cells on black would pass the checks below in text mode too; the labels make the two
  // modes differ.
  LabelRows(machine);
  machine.vga().SetGraphicsMode(true);
  const Picture picture = CapturePicture(machine, 0);
  for (const Cell& cell : picture.cells) {
    ASSERT_EQ(cell.background, 0u);
    ASSERT_EQ(cell.foreground, 0u);
  }
}

}  // namespace
}  // namespace emag::host::terminal
