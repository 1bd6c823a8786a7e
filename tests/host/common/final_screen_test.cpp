#include "src/host/common/final_screen.h"

#include <gtest/gtest.h>

#include "tests/e2e/fixtures.h"

namespace emag::host {
namespace {

// Writes `text` in `attribute` from the start of memory row `row` (from 0).
void PutRow(pc::Machine& machine, int row, std::string_view text, uint8_t attribute = 0x07) {
  const std::vector<uint8_t> cells = e2e::Cells(text, attribute);
  machine.memory().CopyToText(static_cast<uint16_t>(row * 160), cells.data(), cells.size());
}

// A machine whose memory row n starts with "row n", the rest of each row blank.
void LabelRows(pc::Machine& machine) {
  for (int row = 0; row < 30; ++row) PutRow(machine, row, "row " + std::to_string(row));
}

TEST(FinalScreen, PlainTextIsUtf8WithoutTrailingBlanks) {
  pc::Machine machine;
  PutRow(machine, 0, "Hello  ");
  const uint8_t cp437[] = {0xC4, 0x07, 0xDB, 0x07, 0x00, 0x07, 'x', 0x07, 0x01, 0x07};
  machine.memory().CopyToText(160, cp437, sizeof cp437);
  machine.memory().CopyToText(24 * 160 + 79 * 2, cp437 + 6, 2);  // 'x' in the last cell
  const std::vector<std::string> lines = e2e::Lines(FinalScreenText(machine, false));
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[0], "Hello");
  EXPECT_EQ(lines[1], "\u2500\u2588 x\u263A");
  EXPECT_EQ(lines[2], "");
  EXPECT_EQ(lines[24], std::string(79, ' ') + "x");
}

TEST(FinalScreen, RowsAreTakenAsDisplayed) {
  // Line compare 383: CR18 = 7Fh, bit 8 in CR07 bit 4, bit 9 (CR09 bit 6) clear.
  const struct {
    const char* name;
    uint16_t start_address;
    uint8_t preset_row_scan;
    bool split_at_383;
    int first_row, row_24;  // the memory rows shown on display rows 1 and 25
  } kCases[] = {
      {"mode 3", 0, 0, false, 0, 24},
      {"start one row down", 80, 0, false, 1, 25},
      {"preset row scan 8 keeps the upper row", 0, 8, false, 0, 24},
      {"preset row scan 9 shows the lower row", 0, 9, false, 1, 25},
      // Past the character height the row scan counts on to 31 before the row changes, so the
      // rows come 12 lines late, as the scan-out draws them.
      {"preset row scan 20 keeps row 0 for 28 lines", 0, 20, false, 0, 23},
      {"split: the last row from address 0", 160, 0, true, 2, 0},
  };
  for (const auto& c : kCases) {
    pc::Machine machine;
    LabelRows(machine);
    pc::VgaAdapter& vga = machine.vga();
    vga.SetCrtc(pc::crtc::kStartAddressHigh, static_cast<uint8_t>(c.start_address >> 8));
    vga.SetCrtc(pc::crtc::kStartAddressLow, static_cast<uint8_t>(c.start_address));
    vga.SetCrtc(pc::crtc::kPresetRowScan, c.preset_row_scan);
    if (c.split_at_383) {
      vga.SetCrtc(pc::crtc::kLineCompare, 0x7F);
      const auto& crtc = vga.crtc_registers();
      vga.SetCrtc(pc::crtc::kOverflow, static_cast<uint8_t>(crtc[pc::crtc::kOverflow] | 0x10));
      vga.SetCrtc(pc::crtc::kMaximumScanLine,
                  static_cast<uint8_t>(crtc[pc::crtc::kMaximumScanLine] & 0xBF));
    }
    vga.LatchAtRetraceStart();
    vga.LatchAtRetraceEnd();
    const std::vector<std::string> lines = e2e::Lines(FinalScreenText(machine, false));
    ASSERT_EQ(lines.size(), 25u) << c.name;
    EXPECT_EQ(lines[0], "row " + std::to_string(c.first_row)) << c.name;
    EXPECT_EQ(lines[24], "row " + std::to_string(c.row_24)) << c.name;
  }
}

TEST(FinalScreen, UnlatchedRegistersDoNotShowYet) {
  pc::Machine machine;
  LabelRows(machine);
  machine.vga().SetCrtc(pc::crtc::kStartAddressLow, 80);
  EXPECT_EQ(e2e::Lines(FinalScreenText(machine, false))[0], "row 0");
}

TEST(FinalScreen, GraphicsModeShowsNoText) {
  pc::MachineConfig config;
  config.video_mode = 0x12;
  pc::Machine machine(config);
  PutRow(machine, 0, "hidden");
  EXPECT_EQ(FinalScreenText(machine, false), std::string(25, '\n'));
}

TEST(FinalScreen, AnsiColoursComeFromThePaletteAndTheDac) {
  pc::Machine machine;
  PutRow(machine, 0, "ab", 0x1E);
  PutRow(machine, 1, "c", 0x9E);
  std::string text = FinalScreenText(machine, true);
  const std::string yellow_on_blue = "38;2;255;255;85;48;2;0;0;170m";
  // One code for a run of cells in one attribute; 80 cells a row; colours reset at the end.
  const std::string first_cells = "\x1b[0;" + yellow_on_blue + "ab";
  EXPECT_EQ(text.substr(0, first_cells.size()), first_cells);
  EXPECT_NE(text.find("\x1b[0;5;" + yellow_on_blue + "c"), std::string::npos);  // blinking
  EXPECT_EQ(text.find("\x1b[0m\n"), text.find('\n') - 4);

  // With blinking off, bit 7 picks the bright background (colour 9).
  pc::VgaAdapter& vga = machine.vga();
  vga.SetAttribute(pc::attr::kModeControl,
                   static_cast<uint8_t>(vga.attribute_registers()[pc::attr::kModeControl] & ~0x08));
  // A changed DAC entry shows too: colour 14 is DAC entry 62.
  vga.dac()[62] = {0x3F, 0x00, 0x00};
  text = FinalScreenText(machine, true);
  EXPECT_NE(text.find("\x1b[0;38;2;255;0;0;48;2;85;85;255mc"), std::string::npos) << text;
}

}  // namespace
}  // namespace emag::host
