#include "src/host/common/frame_changes.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "src/pc/machine.h"

namespace emag::host {
namespace {

// A glyph whose scan lines 4-7 are solid and the rest blank, so that the lines a change shows
// on are known.
constexpr uint8_t kBar = 0x01;

struct Screen {
  Screen() {
    std::array<uint8_t, 16> bar{};
    for (int s = 4; s <= 7; ++s) bar[static_cast<size_t>(s)] = 0xFF;
    machine.vga().LoadGlyphs(kBar, 1, 16, bar.data());
    machine.vga().SetCrtc(pc::crtc::kCursorStart, 0x20);  // hidden unless a case shows it
    Put(2, 0, kBar, 0x0A);  // colour 10 on black: DAC entry 58, the menu's pulse
    Put(5, 0, kBar, 0x8E);  // blinking yellow on black
    Put(10, 0, ' ', 0x1A);  // colour 10 on blue, but a space shows no foreground
    Put(12, 0, 'x', 0x07);
  }
  // Each cell takes two bytes, character then attribute, and a row of 80 cells takes 160: row 12,
  // column 79 lands on bytes 2078 and 2079.
  void Put(int row, int column, uint8_t character, uint8_t attribute) {
    auto& text = machine.memory().text();
    text[static_cast<size_t>(row * 160 + column * 2)] = character;
    text[static_cast<size_t>(row * 160 + column * 2 + 1)] = attribute;
  }
  void Cursor(int row, int column) {
    machine.vga().SetCrtc(pc::crtc::kCursorStart, 0x0D);
    machine.vga().SetCrtc(pc::crtc::kCursorEnd, 0x0E);
    // The location counts cells, not bytes, and is split over two registers: row 10, column 0 is
    // cell 800, or 0x320, giving 0x03 and 0x20.
    const int cell = row * 80 + column;
    machine.vga().SetCrtc(pc::crtc::kCursorLocationHigh, static_cast<uint8_t>(cell >> 8));
    machine.vga().SetCrtc(pc::crtc::kCursorLocationLow, static_cast<uint8_t>(cell));
  }
  // The frame number goes in with the machine's state because blinking depends on it: the same
  // screen at frames 15 and 16 can look different.
  FrameInputs Capture(uint64_t frame) const {
    FrameInputs inputs;
    CaptureFrameInputs(machine.vga(), machine.memory().text(), frame, inputs);
    return inputs;
  }
  pc::Machine machine;
};

struct Lines {
  int first;
  int last;  // inclusive
};

struct ChangeCase {
  std::string what;
  std::function<void(Screen&)> before;  // set up both frames' common state
  std::function<void(Screen&)> change;  // what happens between them
  // The cases take attribute blinking to turn every 16 frames and the cursor every 8. So 15 to 16
  // and 7 to 8 cross a turn, 16 to 31 stays within one phase, and 3 to 3 leaves just the change
  // itself to show.
  uint64_t before_frame;
  uint64_t after_frame;
  std::vector<Lines> expected;
};

void Nothing(Screen&) {}

const std::vector<ChangeCase>& Cases() {
  static const std::vector<ChangeCase> cases = {
      {"nothing", Nothing, Nothing, 3, 3, {}},
      {"a DAC entry no colour maps to",
       Nothing,
       [](Screen& s) { s.machine.vga().dac()[200].green = 9; },
       3,
       3,
       {}},
      {"colour 10 pulses: only the lines where it shows as a glyph's foreground",
       Nothing,
       [](Screen& s) { s.machine.vga().dac()[58].red = 9; },
       3,
       3,
       {{2 * 16 + 4, 2 * 16 + 7}}},
      {"a background colour: every line of the cells on it",
       Nothing,
       [](Screen& s) { s.machine.vga().dac()[1].blue = 9; },
       3,
       3,
       {{10 * 16, 10 * 16 + 15}}},
      {"the blink phase turns: the blinking glyph's lines",
       Nothing,
       Nothing,
       15,
       16,
       {{5 * 16 + 4, 5 * 16 + 7}}},
      {"the blink phase turns where nothing blinks visibly",
       [](Screen& s) { s.Put(5, 0, kBar, 0x80); },
       Nothing,
       15,
       16,
       {}},
      {"the blink phase turns with blinking off (bright backgrounds)",
       [](Screen& s) { s.machine.vga().SetAttribute(pc::attr::kModeControl, 0x04); },
       Nothing,
       15,
       16,
       {}},
      {"within a blink phase", Nothing, Nothing, 16, 31, {}},
      {"a cell written",
       Nothing,
       [](Screen& s) { s.Put(12, 79, 'y', 0x07); },
       3,
       3,
       {{12 * 16, 12 * 16 + 15}}},
      {"a cell written where no line shows it",
       Nothing,
       [](Screen& s) { s.machine.memory().text()[30000] = 'z'; },
       3,
       3,
       {}},
      {"the start address moves a row: every line",
       Nothing,
       [](Screen& s) {
         // 80 cells are one text row. A VGA takes up a new start address at vertical retrace, and
         // no frame runs here, so the case triggers that latch itself.
         s.machine.vga().SetCrtc(pc::crtc::kStartAddressLow, 80);
         s.machine.vga().LatchAtRetraceStart();
       },
       3,
       3,
       {{0, 399}}},
      {"the preset row scan moves the picture a scan line",
       Nothing,
       [](Screen& s) {
         s.machine.vga().SetCrtc(pc::crtc::kPresetRowScan, 1);
         s.machine.vga().LatchAtRetraceEnd();
       },
       3,
       3,
       {{0, 399}}},
      {"the pel panning",
       Nothing,
       [](Screen& s) {
         s.machine.vga().SetAttribute(pc::attr::kHorizontalPelPanning, 0);
         s.machine.vga().LatchAtRetraceEnd();
       },
       3,
       3,
       {{0, 399}}},
      {"with a split at line 320, row 0 shows twice",
       [](Screen& s) {
         s.machine.vga().SetCrtc(pc::crtc::kLineCompare, 0x40);
         s.machine.vga().SetCrtc(pc::crtc::kOverflow, 0x1F);
         s.machine.vga().SetCrtc(pc::crtc::kMaximumScanLine, 0x0F);
       },
       [](Screen& s) { s.Put(0, 3, 'q', 0x07); },
       3,
       3,
       {{0, 15}, {321, 336}}},
      {"the cursor appears",
       Nothing,
       [](Screen& s) { s.Cursor(3, 4); },
       3,
       3,
       {{3 * 16 + 13, 3 * 16 + 14}}},
      {"the cursor moves",
       [](Screen& s) { s.Cursor(3, 4); },
       [](Screen& s) { s.Cursor(7, 0); },
       3,
       3,
       {{3 * 16 + 13, 3 * 16 + 14}, {7 * 16 + 13, 7 * 16 + 14}}},
      {"the cursor blinks",
       [](Screen& s) { s.Cursor(3, 4); },
       Nothing,
       7,
       8,
       {{3 * 16 + 13, 3 * 16 + 14}}},
      {"the cursor's colour pulses under it",
       [](Screen& s) { s.Cursor(10, 0); },
       [](Screen& s) { s.machine.vga().dac()[58].red = 9; },
       3,
       3,
       {{2 * 16 + 4, 2 * 16 + 7}, {10 * 16 + 13, 10 * 16 + 14}}},
      {"a glyph changes: every line",
       Nothing,
       [](Screen& s) {
         // No cell that Screen writes holds 'q', yet the whole picture is expected: a font change
         // is not traced to the cells that use it.
         const std::array<uint8_t, 16> glyph{0xFF};
         s.machine.vga().LoadGlyphs('q', 1, 16, glyph.data());
       },
       3,
       3,
       {{0, 399}}},
      {"a graphics mode",
       Nothing,
       [](Screen& s) { s.machine.vga().SetGraphicsMode(true); },
       3,
       3,
       {{0, 399}}},
  };
  return cases;
}

TEST(FrameChanges, OnlyTheLinesWhereAChangeShows) {
  for (const ChangeCase& c : Cases()) {
    SCOPED_TRACE(c.what);
    Screen screen;
    c.before(screen);
    const FrameInputs before = screen.Capture(c.before_frame);
    c.change(screen);
    const FrameInputs after = screen.Capture(c.after_frame);
    // Starts with no line set, so a case without ranges expects no change.
    LineSet expected;
    for (const Lines& lines : c.expected) {
      for (int y = lines.first; y <= lines.last; ++y) expected.set(static_cast<size_t>(y));
    }
    const LineSet changed = ChangedLines(before, after);
    for (size_t y = 0; y < expected.size(); ++y) {
      EXPECT_EQ(changed[y], expected[y]) << "line " << y;
      // One message per case is enough; a wrong range would otherwise be reported again for each
      // of its lines.
      if (changed[y] != expected[y]) break;
    }
  }
}

}  // namespace
}  // namespace emag::host
