// The viewer's sequence against the machine: every view it sets, what page 1 holds when it sets
// it, and how it hands the screen back to the menus.
#include "src/viewer/viewer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "src/pc/machine.h"
#include "src/pc/memory.h"
#include "src/screen/screen_font.h"
#include "tests/data/data_dir.h"

namespace emag::viewer {
namespace {

constexpr size_t kPage1Probe = 4000 + 80;  // row 1 of page 1, column 41

// An article whose row k holds character 30h + k, so page 1 tells which row it starts with.
std::vector<uint8_t> Article(int rows) {
  std::vector<uint8_t> payload;
  for (int k = 0; k < rows; ++k) {
    for (int column = 0; column < 80; ++column) {
      payload.push_back(static_cast<uint8_t>(0x30 + k));
      payload.push_back(0x1F);
    }
  }
  return payload;
}

struct Call {
  std::string what;
  int y = -1;            // the view asked for
  int page1_row = -1;    // the article row page 1 begins with at the call (-1: none there)
  bool header = false;   // the header image is in screen memory
  int line_compare = 0;  // the split line in force at the call
};

// What page 1 and the header hold, and the split, at this moment.
Call Snapshot(pc::Machine& m, std::string what, int y = -1) {
  const auto& text = m.memory().text();
  Call call;
  call.what = std::move(what);
  call.y = y;
  call.page1_row = text[kPage1Probe] >= 0x30 ? text[kPage1Probe] - 0x30 : -1;
  call.header = text[2 * 160 + 5 * 2] == 'a';  // "artikle title" from row 3, column 6
  call.line_compare = m.vga().line_compare();
  return call;
}

class Recorder : public vga::ScrollModule {
 public:
  explicit Recorder(pc::Machine& machine) : ScrollModule(machine), machine_(machine) {}
  void SetViewOrigin(uint16_t x, uint16_t y) override {
    calls.push_back(Snapshot(machine_, "view", y));
    ScrollModule::SetViewOrigin(x, y);
  }
  void SetSplitLine(uint16_t line) override {
    ScrollModule::SetSplitLine(line);
    calls.push_back(Snapshot(machine_, "split " + std::to_string(line)));
  }

  std::vector<Call> calls;

 private:
  pc::Machine& machine_;
};

class ViewArticleTest : public ::testing::Test {
 protected:
  ViewArticleTest() {
    dir_.WriteDat("int-art.dat", {{"fifty rows", Article(50)}});
    config_.data_dir = dir_.path();
  }

  // Runs the viewer on item `item` with `keys` already typed; `drew` is what it returned.
  std::vector<Call> View(uint8_t item, const std::vector<uint16_t>& keys) {
    machine_ = std::make_unique<pc::Machine>(config_);
    pc::Machine& m = *machine_;
    data::DatReader reader(m);
    Recorder recorder(m);
    screen::ScreenWriter writer(m, 1, 1, 80, 25);
    const uint8_t kind = 0;
    screen::KeyboardReader keyboard(m, kind);
    for (const uint16_t key : keys) m.keyboard().Push(key);
    ArticleViewer viewer(m, recorder, reader, writer, keyboard);
    drew_ = viewer.ViewArticle("int-art.dat", item);
    EXPECT_EQ(m.run_time().heap_used(), 0u);  // the record block went back
    return recorder.calls;
  }

  data::testing::DataDir dir_;
  pc::MachineConfig config_;
  // Whether the program's font is in character generator block 0.
  bool ShowsScreenFont() const {
    const auto& font = machine_->vga().font();
    for (int glyph = 0; glyph < 256; ++glyph) {
      if (!std::equal(screen::ScreenFont.begin() + glyph * 16,
                      screen::ScreenFont.begin() + glyph * 16 + 16, font.begin() + glyph * 32)) {
        return false;
      }
    }
    return true;
  }

  std::unique_ptr<pc::Machine> machine_;
  bool drew_ = false;
};

TEST_F(ViewArticleTest, EveryViewIsSetBeforeThePageItShowsIsCopied) {
  const std::vector<Call> calls = View(1, {0x5100, 0x5100, 0x4900, 0x011B});
  struct Expected {
    std::string what;
    int y, page1_row;
    bool header;
    int line_compare;
  };
  const Expected expected[] = {
      // Entry: the split, then the view on the zeroed row before page 1, and only then the
      // header and the first copy.
      {"split 320", -1, -1, false, 320},
      {"view", 399, -1, false, 320},
      // PgDn: the jump's view at 400 is set while page 1 still holds the rows shown so far, the
      // re-copy follows it, then the pass's own view.
      {"view", 400, 0, true, 320},
      {"view", 400, 20, true, 320},
      // The second PgDn stops at row 30 (50 - 20).
      {"view", 400, 20, true, 320},
      {"view", 400, 30, true, 320},
      // PgUp from row 30 to row 10.
      {"view", 400, 30, true, 320},
      {"view", 400, 10, true, 320},
      // The pass that reads Esc still sets its view.
      {"view", 400, 10, true, 320},
      // Exit: the header goes, the view returns to 0 under the split.
      {"view", 0, 10, false, 320},
  };
  ASSERT_EQ(calls.size(), std::size(expected));
  for (size_t i = 0; i < calls.size(); ++i) {
    SCOPED_TRACE("call " + std::to_string(i) + ": " + calls[i].what);
    EXPECT_EQ(calls[i].what, expected[i].what);
    EXPECT_EQ(calls[i].y, expected[i].y);
    EXPECT_EQ(calls[i].page1_row, expected[i].page1_row);
    EXPECT_EQ(calls[i].header, expected[i].header);
    EXPECT_EQ(calls[i].line_compare, expected[i].line_compare);
  }
  // It hands back mode 3 without the split, in the program's font, screen memory up to 3999
  // zero (not the mode set's blanks) and the cursor off, for the menus to be drawn on.
  EXPECT_TRUE(drew_);
  EXPECT_EQ(machine_->vga().line_compare(), 0x3FF);
  EXPECT_TRUE(ShowsScreenFont());
  const auto& text = machine_->memory().text();
  EXPECT_TRUE(std::all_of(text.begin(), text.begin() + 4000, [](uint8_t b) { return b == 0; }));
  EXPECT_EQ(machine_->memory().Read16(pc::kBiosDataSegment, pc::bda::kCursorShape), 0x2000);
}

TEST_F(ViewArticleTest, AnItemThatCannotBeReadReturnsAtOnceOnABlackScreen) {
  for (const uint8_t item : {uint8_t{0}, uint8_t{2}}) {
    SCOPED_TRACE(int{item});
    const std::vector<Call> calls = View(item, {0x5100});
    // No split and no view, and nothing for the caller to redraw; only the font goes in, for
    // the menus the next key draws.
    EXPECT_TRUE(calls.empty());
    EXPECT_FALSE(drew_);
    EXPECT_TRUE(ShowsScreenFont());
    const auto& text = machine_->memory().text();
    EXPECT_TRUE(std::all_of(text.begin(), text.begin() + 32000, [](uint8_t b) { return b == 0; }));
    EXPECT_EQ(machine_->vga().line_compare(), 0x3FF);
    EXPECT_EQ(machine_->memory().Read16(pc::kBiosDataSegment, pc::bda::kCursorShape), 0x2000);
    // The key typed before stays for the menu loop.
    EXPECT_EQ(machine_->keyboard().Waiting().size(), 1u);
  }
}

}  // namespace
}  // namespace emag::viewer
