// The intro's two ways and their step counts, counted in SetViewOrigin calls, and the bounds
// of its copies and of the exit screen's.
#include "src/driver/intro.h"

#include <gtest/gtest.h>

#include <vector>

#include "src/pc/machine.h"
#include "tests/data/data_dir.h"

namespace emag::driver {
namespace {

struct View {
  uint16_t y;
  uint16_t start_address;
  uint8_t preset_row_scan;
};

constexpr int kShownRows = 26;  // 25 rows and the part of one more that a scan offset shows

// Records every call with the registers it left, and at the start of every call after the
// first the image rows the frame before it showed: those of screen memory from the latched
// start address, as the program has left them by then. A row is named by its first cell
// (see RowImage).
class RecordingScroll : public vga::ScrollModule {
 public:
  explicit RecordingScroll(pc::Machine& machine) : ScrollModule(machine), machine_(machine) {}
  void SetViewOrigin(uint16_t x, uint16_t y) override {
    if (!views.empty()) {
      const size_t top = machine_.vga().latched().start_address * size_t{2};
      std::vector<int> rows;
      for (size_t i = 0; i < kShownRows && top + i * 160 < 32000; ++i) {
        const auto& text = machine_.memory().text();
        rows.push_back(text[top + i * 160] + (text[top + i * 160 + 1] - 1) * 256);
      }
      shown.push_back(rows);
    }
    ScrollModule::SetViewOrigin(x, y);
    const pc::VgaLatches r = machine_.vga().current();
    views.push_back({y, r.start_address, r.preset_row_scan});
  }
  std::vector<View> views;
  std::vector<std::vector<int>> shown;  // shown[k]: the frame after views[k]

 private:
  pc::Machine& machine_;
};

// Row k of the image: every cell holds character k mod 256 and attribute k / 256 + 1.
std::vector<uint8_t> RowImage(size_t bytes) {
  std::vector<uint8_t> image(bytes);
  for (size_t i = 0; i < bytes; ++i) {
    const size_t row = i / 160;
    image[i] = static_cast<uint8_t>(i % 2 == 0 ? row % 256 : row / 256 + 1);
  }
  return image;
}

class IntroTest : public ::testing::Test {
 protected:
  void WriteMisc(const std::vector<std::vector<uint8_t>>& payloads) {
    std::vector<data::testing::Record> records;
    for (const auto& payload : payloads) records.push_back({"screen", payload});
    dir_.WriteDat("misc.dat", records);
  }

  // Plays the intro with a key already waiting and returns the recorded views.
  std::vector<View> Play(pc::Machine& m) {
    RecordingScroll scroll(m);
    return Play(m, scroll);
  }
  std::vector<View> Play(pc::Machine& m, RecordingScroll& scroll) {
    data::DatReader reader(m);
    vga::PaletteModule palette(m);
    const uint8_t kind = 0;
    screen::KeyboardReader keyboard(m, kind);
    palette.FadeOut(0);
    m.keyboard().Push(0x3920);
    PlayIntro({m, reader, scroll, palette, keyboard});
    EXPECT_TRUE(m.keyboard().Waiting().empty());
    EXPECT_EQ(m.vga().dac()[7].red, 0);  // faded out again
    return scroll.views;
  }

  pc::MachineConfig Config() const {
    pc::MachineConfig config;
    config.data_dir = dir_.path();
    return config;
  }

  data::testing::DataDir dir_;
};

TEST_F(IntroTest, StepCountsAndTheLastScrollStep) {
  struct Case {
    size_t length;
    size_t steps;  // scroll steps before the closing (0, 0)
    uint16_t last_y, start_address;
    uint8_t row_scan;
  };
  const Case cases[] = {
      {0, 1, 0, 0, 0},
      {4000, 63, 248, 1200, 8},
      {31999, 500, 1996, 9920, 12},
      {32000, 701 + 180, 716, 3520, 12},
      {40000, 701 + 305, 1216, 6080, 0},
      {51200, 701 + 480, 1916, 9520, 12},
      // A record of 64 KB or more plays its first 65,440 bytes.
      {65440, 701 + 703, 2808, 14000, 8},
      {70000, 701 + 703, 2808, 14000, 8},
  };
  for (const Case& c : cases) {
    WriteMisc({RowImage(c.length)});
    pc::Machine m(Config());
    const std::vector<View> views = Play(m);
    ASSERT_EQ(views.size(), c.steps + 1) << c.length;
    const View& last = views[views.size() - 2];
    EXPECT_EQ(last.y, c.last_y) << c.length;
    EXPECT_EQ(last.start_address, c.start_address) << c.length;
    EXPECT_EQ(last.preset_row_scan, c.row_scan) << c.length;
    EXPECT_EQ(views.back().y, 0) << c.length;
    if (c.length >= 32000) {
      // The first stage ends on row 176, where the second stage begins.
      EXPECT_EQ(views[700].y, 2800) << c.length;
      EXPECT_EQ(views[701].y, 0) << c.length;
    }
  }
}

TEST_F(IntroTest, EveryFrameShowsTheImageRowsItsViewNames) {
  // 40000 bytes: the second stage's last views reach past its 75 rows into rows left from the
  // first copy. 51200: the second copy (145 rows) stops short of the rows the first stage ends
  // on. 60000: it covers them, so they may change only once the view has left them.
  for (const size_t length : {size_t{4000}, size_t{40000}, size_t{51200}, size_t{60000}}) {
    SCOPED_TRACE(length);
    WriteMisc({RowImage(length)});
    pc::Machine m(Config());
    RecordingScroll scroll(m);
    Play(m, scroll);
    const int image_rows = static_cast<int>(length / 160);
    const int second_rows = length >= 32000 ? image_rows - 175 : 0;
    for (size_t k = 0; k + 1 < scroll.views.size(); ++k) {
      const bool second_stage = length >= 32000 && k > 700;
      const int top = scroll.views[k].y / 16;
      const std::vector<int>& shown = scroll.shown[k];
      for (int i = 0; i < static_cast<int>(shown.size()); ++i) {
        const int row = top + i;
        const int expected = second_stage && row < second_rows ? 175 + row : row;
        if (expected >= image_rows) continue;  // zero cells, or past the image
        ASSERT_EQ(shown[static_cast<size_t>(i)], expected) << "view " << k << ", row " << i;
      }
    }
  }
}

TEST_F(IntroTest, AMissingRecordIsABlackIntroThatStillWaitsForAKey) {
  pc::Machine m(Config());
  const std::vector<View> views = Play(m);
  ASSERT_EQ(views.size(), 2u);
  for (size_t offset = 0; offset < 32000; ++offset) {
    ASSERT_EQ(m.memory().text()[offset], 0) << offset;
  }
}

TEST_F(IntroTest, TheSecondStageCopiesFromRow176AndStopsAtTheWindowsEnd) {
  // 65000 bytes: the second copy would be 37000 bytes, more than the 32 KB window holds.
  const std::vector<uint8_t> image = RowImage(65000);
  WriteMisc({image});
  pc::Machine m(Config());
  Play(m);
  const auto& text = m.memory().text();
  EXPECT_EQ(text[0], 175);  // payload row 175 (from 0), the 176th row
  EXPECT_TRUE(std::equal(text.begin(), text.end(), image.begin() + 28000));
}

TEST_F(IntroTest, AShortIntroLeavesZeroCellsBelowIt) {
  WriteMisc({RowImage(4000)});
  pc::Machine m(Config());
  Play(m);
  const auto& text = m.memory().text();
  EXPECT_EQ(text[3998], 24);
  for (size_t offset = 4000; offset < 32000; ++offset) ASSERT_EQ(text[offset], 0) << offset;
}

TEST_F(IntroTest, TheExitScreenKeepsWhatItDoesNotReach) {
  WriteMisc({RowImage(160), RowImage(320)});
  pc::Machine m(Config());
  data::DatReader reader(m);
  RecordingScroll scroll(m);
  vga::PaletteModule palette(m);
  const uint8_t kind = 0;
  screen::KeyboardReader keyboard(m, kind);
  palette.FadeOut(0);
  ShowExitScreen({m, reader, scroll, palette, keyboard});
  EXPECT_EQ(m.memory().Read16(pc::kTextSegment, 160), 0x0101);
  EXPECT_EQ(m.memory().Read16(pc::kTextSegment, 320), 0x0720);
  EXPECT_TRUE(scroll.views.empty());
  EXPECT_EQ(m.vga().dac()[7].red, 0x2A);  // faded in
}

}  // namespace
}  // namespace emag::driver
