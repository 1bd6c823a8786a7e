#include "src/host/web/web_host.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "src/pc/timing.h"
#include "tests/host/common/test_programs.h"

namespace emag::host::web {
namespace {

constexpr double kRefreshUs = 1e6 / 60;

// The browser as the host sees it: a clock that moves only while the host waits for the next
// refresh or sleeps (the machine's own work takes no time here), and the frames it was shown.
// A sleep lasts as long as asked unless `on_sleep` says otherwise (input that ends it early).
class FakePage : public Page {
 public:
  // The machine's own work takes `work_us` at each look at the clock.
  int64_t NowUs() override { return now_us += work_us; }
  void WaitForRefresh() override {
    ++waits;
    now_us += static_cast<int64_t>(kRefreshUs);
    if (on_wait) on_wait();
  }
  void Sleep(int64_t us) override {
    sleeps.push_back(us);
    if (on_sleep) {
      on_sleep(us);
    } else {
      now_us += us;
    }
    if (on_wait) on_wait();
  }
  void Present(const uint8_t* rgba, const std::vector<PixelRect>& changed) override {
    presents.push_back({now_us, changed, rgba[0]});
  }

  struct Shown {
    int64_t at_us;
    std::vector<PixelRect> changed;
    uint8_t first_red;  // the red byte of the top left pixel
  };
  int64_t now_us = 0;
  int64_t work_us = 0;
  int waits = 0;
  std::vector<int64_t> sleeps;
  std::function<void()> on_wait;
  std::function<void(int64_t)> on_sleep;
  std::vector<Shown> presents;
};

using testing::HideCursor;
using testing::KeyReader;
using testing::StillScreen;

TEST(WebHost, FramesFollowTheRefreshClockAndOnlyChangedFramesAreDrawn) {
  FakePage page;
  WebHost host(page, KeyboardKind::kDefault);
  page.on_wait = [&] {
    if (page.now_us >= 2'000'000) host.Stop(0);
  };
  const int code = host.Run({}, StillScreen([](pc::Machine& machine) {
                              if (machine.frame() == 10) machine.memory().text()[0] = 0xDB;
                              if (machine.frame() == 20) machine.memory().text()[2] = 0xDB;
                            }));
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(host.ended());
  // Two seconds of the browser's clock are two seconds of the VGA's: 140 frames (give or take
  // a sleep through the picture at rest, which may end past the stop's time or before its
  // frames have run).
  EXPECT_NEAR(static_cast<double>(host.machine()->frame()), 2 * pc::kFramesPerSecond, 3);
  // The first frame whole; then each change alone, as the pixels of the cell it touched; the
  // blink phases and the still frames in between are drawn nowhere.
  ASSERT_EQ(page.presents.size(), 3u);
  EXPECT_EQ(page.presents[0].changed, (std::vector<PixelRect>{{0, 0, 720, 400}}));
  EXPECT_EQ(page.presents[1].changed, (std::vector<PixelRect>{{0, 0, 9, 16}}));
  EXPECT_EQ(page.presents[2].changed, (std::vector<PixelRect>{{9, 0, 9, 16}}));
  EXPECT_EQ(page.presents[1].first_red, 0xAA);  // light grey: the DAC's 2Ah widened
  // A frame goes out at the first refresh after its end on the wall clock, which starts with
  // the first boundary (frame 1): frame 10 ends 10 frame periods later.
  const double end_us = 10 * 1e6 / pc::kFramesPerSecond;
  EXPECT_GE(static_cast<double>(page.presents[1].at_us), end_us);
  EXPECT_LT(static_cast<double>(page.presents[1].at_us), end_us + kRefreshUs);
}

TEST(WebHost, AChangedBandIsDrawnAsTheRectangleOfItsPixelsThatDiffer) {
  FakePage page;
  WebHost host(page, KeyboardKind::kDefault);
  page.on_wait = [&] {
    if (host.machine()->frame() >= 40) host.Stop(0);
  };
  host.Run({}, StillScreen([](pc::Machine& machine) {
             auto& text = machine.memory().text();
             // A blank glyph for a blank one: the row's lines change their inputs, no pixel.
             if (machine.frame() == 10) text[0] = 0x00;
             // Underscores at both ends of the top row: one rectangle across, of their lines.
             if (machine.frame() == 20) text[0] = text[79 * 2] = '_';
             // Two cells far apart on the bottom row, and one of the row above it.
             if (machine.frame() == 30) {
               text[24 * 160 + 4 * 2] = text[24 * 160 + 70 * 2] = text[23 * 160 + 40 * 2] = 0xDB;
             }
           }));
  ASSERT_EQ(page.presents.size(), 3u);
  ASSERT_EQ(page.presents[1].changed.size(), 1u);
  const PixelRect under = page.presents[1].changed[0];
  // The last column's underscore leaves its ninth dot blank, as the VGA does outside C0h-DFh.
  EXPECT_EQ(under.x, 0);
  EXPECT_EQ(under.width, 79 * 9 + 8);
  EXPECT_GT(under.height, 0);
  EXPECT_LT(under.height, 16);
  EXPECT_EQ(page.presents[2].changed, (std::vector<PixelRect>{{36, 368, 71 * 9 - 36, 32}}));
}

TEST(WebHost, AHiddenTabCostsNothingAndCatchesUpOnlyAFewFrames) {
  FakePage page;
  WebHost host(page, KeyboardKind::kDefault);
  std::vector<uint64_t> frames_at_waits;
  page.on_wait = [&] {
    frames_at_waits.push_back(host.machine()->frame());
    // At the 30th refresh the tab is hidden for ten seconds: no refresh comes meanwhile.
    if (page.waits == 30) page.now_us += 10'000'000;
    if (page.waits == 90) host.Stop(0);
  };
  // A cell that changes now and then keeps the picture from resting, which sleeps instead.
  host.Run({}, StillScreen([](pc::Machine& machine) {
             machine.memory().text()[0] = static_cast<uint8_t>('0' + machine.frame() / 30 % 10);
           }));
  EXPECT_TRUE(page.sleeps.empty());
  for (size_t i = 1; i < frames_at_waits.size(); ++i) {
    EXPECT_LE(frames_at_waits[i] - frames_at_waits[i - 1], 5u) << "refresh " << i;
  }
  // 89 refreshes shown, about 1.5 seconds: the ten hidden ones ran no frames.
  EXPECT_NEAR(static_cast<double>(host.machine()->frame()), 89 * kRefreshUs * 70.0866 / 1e6, 6);
}

TEST(WebHost, ScriptWordsAndDomKeysReachTheProgramAtFrameBoundaries) {
  FakePage page;
  WebHost host(page, KeyboardKind::kDefault);
  std::vector<std::pair<uint16_t, uint64_t>> log;
  // Dumps are the headless host's; a bad word fails the whole script.
  EXPECT_NE(host.QueueScript("enter shot:x.png")->find("emag.shot()"), std::string::npos);
  EXPECT_NE(host.QueueScript("enter jump")->find("jump"), std::string::npos);
  EXPECT_FALSE(host.script_pending());
  page.on_wait = [&] {
    if (page.waits == 3) {
      EXPECT_FALSE(host.QueueScript("f2 wait:5 enter"));
      EXPECT_TRUE(host.script_pending());
    }
    if (page.waits == 30) {
      EXPECT_FALSE(host.script_pending());
      EXPECT_EQ(host.KeyDown("MetaLeft", {}, false), KeyUse::kNone);
      EXPECT_EQ(host.KeyDown("ArrowDown", {}, false), KeyUse::kProgram);
      // The browser's own repeats are the program's keys, but only the typematic repeats.
      EXPECT_EQ(host.KeyDown("ArrowDown", {}, true), KeyUse::kProgram);
    }
    // Held for a second: the first repeat after half a second, then 10.9 a second.
    if (page.waits == 90) host.KeyUp("ArrowDown");
    if (page.waits == 120) {
      KeyModifiers ctrl;
      ctrl.ctrl = true;
      EXPECT_EQ(host.KeyDown("Pause", ctrl, false), KeyUse::kProgram);
    }
    if (page.waits == 130) {
      EXPECT_EQ(host.KeyDown("Escape", {}, false), KeyUse::kProgram);
    }
  };
  EXPECT_EQ(host.Run({}, KeyReader(log)), 5);
  EXPECT_EQ(host.exit_code(), 5);
  EXPECT_EQ(host.KeyDown("Escape", {}, false), KeyUse::kNone);

  ASSERT_GE(log.size(), 4u);
  EXPECT_EQ(log[0].first, 0x3C00);
  EXPECT_EQ(log[1].first, 0x1C0D);
  EXPECT_EQ(log[1].second - log[0].second, 5u);
  size_t downs = 0;
  uint64_t first_down = 0;
  uint64_t last_down = 0;
  for (const auto& [word, frame] : log) {
    if (word != 0x5000) continue;
    if (downs++ == 0) first_down = frame;
    last_down = frame;
  }
  // One press, and the repeats from half a second on while it was held (60 refreshes).
  const double held_frames = 60 * kRefreshUs * pc::kFramesPerSecond / 1e6;
  EXPECT_NEAR(static_cast<double>(downs), 1 + (held_frames / 70.0866 - 0.5) * 10.9, 1.5);
  EXPECT_LE(static_cast<double>(last_down - first_down), held_frames + 1);
  // Ctrl-Break puts the BIOS's 0000h word in the buffer; Esc ends the program.
  EXPECT_EQ(log[log.size() - 2].first, 0x0000);
  EXPECT_EQ(log.back().first, 0x011B);
}

// A notch of the wheel types Down or Up (as the keyboard kind gives them), all at the frame it
// came, and none repeats.
TEST(WebHost, WheelNotchesAreTypedDownsAndUps) {
  struct Case {
    KeyboardKind keyboard;
    int notches;
    uint16_t word;
  };
  for (const Case& c :
       {Case{KeyboardKind::kDefault, 3, 0x5000}, Case{KeyboardKind::kDefault, -2, 0x4800},
        Case{KeyboardKind::kEnhanced, 1, 0x50E0}}) {
    SCOPED_TRACE(c.notches);
    FakePage page;
    WebHost host(page, c.keyboard);
    std::vector<std::pair<uint16_t, uint64_t>> log;
    page.on_wait = [&] {
      if (page.waits == 5) host.Wheel(c.notches);
      if (page.waits == 5 + 70) host.KeyDown("Escape", {}, false);
    };
    EXPECT_EQ(host.Run({}, KeyReader(log)), 5);
    const size_t count = static_cast<size_t>(c.notches > 0 ? c.notches : -c.notches);
    ASSERT_EQ(log.size(), count + 1);
    for (size_t i = 0; i < count; ++i) {
      EXPECT_EQ(log[i].first, c.word);
      EXPECT_EQ(log[i].second, log[0].second);
    }
    EXPECT_EQ(log.back().first, 0x011B);
  }
}

// A second after the last change, a still picture sleeps through four frames at a time instead
// of waiting refresh after refresh; a key that comes during a sleep ends it, and the program
// reads it at the frame due then, as without the sleep.
TEST(WebHost, APictureAtRestSleepsThroughFramesAndAKeyEndsTheSleep) {
  FakePage page;
  WebHost host(page, KeyboardKind::kDefault);
  std::vector<std::pair<uint16_t, uint64_t>> log;
  const double frame_us = 1e6 / pc::kFramesPerSecond;
  int64_t key_at_us = 0;
  page.on_sleep = [&](int64_t us) {
    // Each sleep reaches at most three frames past the frame due.
    EXPECT_LE(static_cast<double>(us), 4 * frame_us + 1);
    if (page.sleeps.size() == 20) {
      page.now_us += us / 2;
      key_at_us = page.now_us;
      EXPECT_EQ(host.KeyDown("Enter", {}, false), KeyUse::kProgram);
      host.KeyUp("Enter");
      return;
    }
    page.now_us += us;
    if (page.sleeps.size() == 60) {
      EXPECT_EQ(host.KeyDown("Escape", {}, false), KeyUse::kProgram);
    }
  };
  EXPECT_EQ(host.Run({}, KeyReader(log)), 5);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].first, 0x1C0D);
  // The key is read at the first frame boundary after it came.
  const double key_frame = static_cast<double>(key_at_us) / frame_us;
  EXPECT_GE(static_cast<double>(log[0].second), key_frame);
  EXPECT_LE(static_cast<double>(log[0].second), key_frame + 2);
  // About a second of refreshes, then sleeps: 17 a second, not 60 refreshes.
  EXPECT_LT(page.waits, 70 + 10 + 70);
  EXPECT_GE(page.sleeps.size(), 60u);
}

// The page's fast-forward is the run loop's: no waiting for the clock while it is held, the
// browser given a refresh now and then (where its keys come in) and one frame shown for each;
// on release, or when the reader loses the focus, the frames follow the clock again.
TEST(WebHost, FastForwardRunsAheadOfTheClockUntilReleasedOrBlurred) {
  for (const bool by_blur : {false, true}) {
    SCOPED_TRACE(by_blur ? "blurred" : "released");
    FakePage page;
    page.work_us = 50;
    WebHost host(page, KeyboardKind::kDefault);
    int64_t held_at_us = 0;
    int64_t released_at_us = 0;
    uint64_t released_frame = 0;
    int released_wait = 0;
    std::vector<int64_t> held_waits_us;
    page.on_wait = [&] {
      const uint64_t frame = host.machine()->frame();
      if (held_at_us != 0 && released_at_us == 0) held_waits_us.push_back(page.now_us);
      if (page.waits == 10) {
        held_at_us = page.now_us;
        host.SetFastForward(true);
      }
      if (held_at_us != 0 && released_at_us == 0 && frame >= 2000) {
        if (by_blur) {
          host.Blur();
        } else {
          host.SetFastForward(false);
        }
        released_at_us = page.now_us;
        released_frame = frame;
        released_wait = page.waits;
      }
      if (released_wait != 0 && page.waits == released_wait + 60) host.Stop(0);
    };
    host.Run({}, StillScreen([](pc::Machine& machine) {
               machine.memory().text()[0] = static_cast<uint8_t>(machine.frame());
             }));
    ASSERT_NE(released_at_us, 0);
    // 2000 frames are 28.5 s of the VGA's; held, they took a small part of that.
    EXPECT_LT(released_at_us - held_at_us, 5'000'000);
    for (size_t i = 1; i < held_waits_us.size(); ++i) {
      EXPECT_LT(held_waits_us[i] - held_waits_us[i - 1], 50'000) << "refresh " << i;
    }
    size_t shown_held = 0;
    for (const FakePage::Shown& shown : page.presents) {
      shown_held += shown.at_us > held_at_us && shown.at_us < released_at_us ? 1 : 0;
    }
    ASSERT_GE(held_waits_us.size(), 3u);
    EXPECT_GE(shown_held + 1, held_waits_us.size());
    EXPECT_LE(shown_held, held_waits_us.size() + 1);
    // Then real time again: 60 refreshes, about 70 frames.
    const double after = static_cast<double>(host.machine()->frame() - released_frame);
    EXPECT_NEAR(after, 60 * kRefreshUs * pc::kFramesPerSecond / 1e6, 8);
  }
}

TEST(WebHost, TheFinalScreenStaysOnThePageWhenTheProgramEnds) {
  FakePage page;
  WebHost host(page, KeyboardKind::kDefault);
  const int code = host.Run({}, [](pc::Machine& machine) {
    HideCursor(machine);
    for (int i = 0; i < 3; ++i) machine.AdvanceToNextFrame();
    machine.memory().text()[0] = 0xDB;
    machine.run_time().Halt(0);
  });
  EXPECT_EQ(code, 0);
  EXPECT_TRUE(host.ended());
  ASSERT_FALSE(page.presents.empty());
  EXPECT_EQ(page.presents.back().changed, (std::vector<PixelRect>{{0, 0, 9, 16}}));
  EXPECT_FALSE(host.QueueScript("enter"));
  EXPECT_FALSE(host.script_pending());
}

}  // namespace
}  // namespace emag::host::web
