#include "src/host/common/run_loop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "src/host/headless/headless_host.h"
#include "tests/host/common/test_programs.h"

namespace emag::host {
namespace {

// A host whose clock moves only while the loop waits (the machine's work takes no time unless
// a test says so at a boundary), with input that comes at set times: an input due before a
// wait's end ends the wait there.
class FakeHost : public RealTimeHost {
 public:
  struct Input {
    int64_t at_us;
    std::function<void()> act;
  };
  struct Wait {
    int64_t from_us;
    int64_t until_us;
    bool resting;
  };
  struct Shown {
    uint64_t frame;
    size_t lines;
  };

  int64_t NowUs() override { return now_us; }
  void WaitUntil(int64_t until_us, bool resting) override {
    waits.push_back({now_us, until_us, resting});
    ++waits_this_boundary;
    if (!inputs.empty() && inputs.front().at_us < until_us) {
      now_us = std::max(now_us, inputs.front().at_us);
      TakeDue();
      return;
    }
    now_us = until_us;
  }
  void ReadInput() override {
    ++reads;
    TakeDue();
  }
  bool FastForward(int64_t now) override { return fast_forward && fast_forward(now); }
  bool PresentDue(int64_t, bool) override { return present_due; }
  bool Visible() override { return visible; }
  void Present(const pc::Machine* machine, uint64_t frame, const LineSet& changed) override {
    if (machine) shown.push_back({frame, changed.count()});
  }
  void AtBoundary(pc::Machine& machine, uint64_t frame) override {
    boundaries_without_wait.push_back(waits_this_boundary == 0);
    waits_this_boundary = 0;
    if (at_boundary) at_boundary(machine, frame);
  }
  bool Busy() const override { return busy; }

  void At(int64_t at_us, std::function<void()> act) {
    inputs.push_back({at_us, std::move(act)});
    std::stable_sort(inputs.begin(), inputs.end(),
                     [](const Input& a, const Input& b) { return a.at_us < b.at_us; });
  }

  int64_t now_us = 0;
  std::deque<Input> inputs;
  std::vector<Wait> waits;
  std::vector<Shown> shown;
  std::vector<bool> boundaries_without_wait;
  int waits_this_boundary = 0;
  int reads = 0;
  bool present_due = true;
  bool visible = true;
  bool busy = false;
  std::function<bool(int64_t)> fast_forward;
  std::function<void(pc::Machine&, uint64_t)> at_boundary;
  RunLoop loop{*this};

 private:
  void TakeDue() {
    while (!inputs.empty() && inputs.front().at_us <= now_us) {
      const std::function<void()> act = std::move(inputs.front().act);
      inputs.pop_front();
      act();
    }
  }
};

constexpr double kFrameUs = kFramePeriodUs;

int64_t FramesUs(double frames) {
  return static_cast<int64_t>(std::llround(frames * kFrameUs));
}

using testing::StillScreen;

// Reads keys through the BIOS, logging each with the frame it was read in and writing it to
// the screen, until Esc.
std::function<void(pc::Machine&)> KeyReader(std::vector<std::pair<uint16_t, uint64_t>>& log) {
  return testing::KeyReader(log, testing::KeyEcho::kOnScreen);
}

int RunOn(FakeHost& host, const std::function<void(pc::Machine&)>& program) {
  pc::Machine machine;
  machine.SetHost(&host.loop);
  const int code = machine.Run(program);
  machine.SetHost(nullptr);
  return host.loop.stop_status().value_or(code);
}

// Frames follow the wall clock; a stall of a few frames is made good by running the missed
// frames back to back, and a longer one starts the count afresh instead of racing after it.
TEST(RunLoop, FramesFollowTheClockAndOnlyAShortStallIsCaughtUp) {
  FakeHost host;
  uint64_t frames = 0;
  host.at_boundary = [&](pc::Machine&, uint64_t frame) {
    frames = frame;
    if (frame == 100) host.now_us += FramesUs(3);
    if (frame == 200) host.now_us += 10'000'000;
    if (host.now_us >= 14'000'000) host.loop.Stop(0);
  };
  // A cell that changes every frame keeps the picture from resting.
  RunOn(host, StillScreen([](pc::Machine& machine) {
          machine.memory().text()[0] = static_cast<uint8_t>(machine.frame());
        }));
  // Four seconds of the clock ran frames after the first: the short stall lost none, the long
  // one ten seconds (and the count started afresh at the frame at hand, a frame sooner).
  EXPECT_NEAR(static_cast<double>(frames), 1 + 4 * pc::kFramesPerSecond + 1, 1.5);
  const auto& free = host.boundaries_without_wait;
  ASSERT_GT(free.size(), 210u);
  // Boundaries are counted from frame 1 (index 0). The three frames missed at frame 100 ran at
  // once; after the long stall only the frame at hand did.
  EXPECT_TRUE(free[100] && free[101] && free[102]);
  EXPECT_FALSE(free[103]);
  EXPECT_FALSE(free[201]);
  // Every frame was looked at and shown once, each the newest at its time.
  EXPECT_GE(host.shown.size(), frames - 3);
}

// A second of frames in which nothing changed and nothing came makes the picture rest: the loop
// waits through four frames at a time. Whatever keeps a picture busy keeps it from resting, in
// every host alike.
TEST(RunLoop, WhatKeepsAPictureFromResting) {
  struct Case {
    const char* what;
    std::function<void(FakeHost&)> setup;
    bool rests;
  };
  const Case cases[] = {
      {"a still picture", [](FakeHost&) {}, true},
      {"a held key", [](FakeHost& h) { h.At(0, [&h] { h.loop.KeyPressed(0x5000); }); }, false},
      {"a key pressed and let go",
       [](FakeHost& h) {
         h.At(0, [&h] {
           h.loop.KeyPressed(0x5000);
           h.loop.KeyReleased();
         });
       },
       true},
      {"a frame held back for the display", [](FakeHost& h) { h.present_due = false; }, false},
      {"the host's own input to give", [](FakeHost& h) { h.busy = true; }, false},
      {"a picture that changes",
       [](FakeHost& h) {
         h.at_boundary = [](pc::Machine& machine, uint64_t frame) {
           machine.memory().text()[0] = static_cast<uint8_t>(frame / 10);
         };
       },
       false},
      {"a hidden picture", [](FakeHost& h) { h.visible = false; }, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    FakeHost host;
    c.setup(host);
    host.At(3'000'000, [&host] { host.loop.Stop(0); });
    RunOn(host, StillScreen([](pc::Machine&) {}));
    const bool rested = std::any_of(host.waits.begin(), host.waits.end(),
                                    [](const FakeHost::Wait& w) { return w.resting; });
    EXPECT_EQ(rested, c.rests);
    EXPECT_EQ(host.loop.resting(), c.rests);
    for (const FakeHost::Wait& wait : host.waits) {
      EXPECT_LE(static_cast<double>(wait.until_us - wait.from_us), 4 * kFrameUs + 1);
    }
  }
}

// A key that comes while the picture rests ends the rest at once: the program reads it at the
// first boundary after it came, as without the rest.
TEST(RunLoop, AKeyEndsARestAndIsReadAtTheNextBoundary) {
  FakeHost host;
  std::vector<std::pair<uint16_t, uint64_t>> log;
  const int64_t key_us = 5'000'000 + FramesUs(1.5);
  host.At(key_us, [&host] { host.loop.KeyTyped(0x1C0D); });
  host.At(key_us + 1'000'000, [&host] { host.loop.KeyTyped(0x011B); });
  int64_t delivered_us = 0;
  host.at_boundary = [&](pc::Machine&, uint64_t) {
    if (delivered_us == 0 && !host.loop.key_log().empty()) delivered_us = host.now_us;
  };
  EXPECT_EQ(RunOn(host, KeyReader(log)), 5);
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0].first, 0x1C0D);
  EXPECT_GE(delivered_us, key_us);
  EXPECT_LE(static_cast<double>(delivered_us - key_us), kFrameUs);
  // Before the key the picture had rested: far fewer waits than frames.
  EXPECT_LT(host.waits.size(), 70u + 5 * 70 / 4 + 70u + 2 * 70u);
}

// Fast-forward runs frames without waiting for the clock, still reading the input a few times
// a millisecond; when it ends, the count starts afresh instead of waiting for the clock to
// catch up with the machine.
TEST(RunLoop, FastForwardReadsTheInputAndEndsWithoutAWait) {
  FakeHost host;
  host.fast_forward = [](int64_t now) { return now >= 1'000'000 && now < 2'000'000; };
  uint64_t frame_at_end = 0;
  int reads_before = 0;
  int reads_during = 0;
  host.at_boundary = [&](pc::Machine&, uint64_t frame) {
    if (host.loop.fast_forwarding()) {
      // The machine's work takes 20 µs a frame here.
      host.now_us += 20;
      if (reads_before == 0) reads_before = host.reads;
      reads_during = host.reads - reads_before;
      frame_at_end = frame;
    }
    if (host.now_us >= 3'000'000) host.loop.Stop(0);
  };
  host.At(1'500'000, [&host] { host.loop.KeyTyped(0x3B00); });
  RunOn(host, StillScreen([](pc::Machine& machine) {
          machine.memory().text()[0] = static_cast<uint8_t>(machine.frame());
        }));
  // A second at 20 µs a frame: about 50000 frames, none waited for, and the input read every
  // 250 µs at most (here, about each 13th frame).
  EXPECT_GT(frame_at_end, 45'000u);
  EXPECT_TRUE(std::none_of(host.waits.begin(), host.waits.end(), [](const FakeHost::Wait& w) {
    return w.from_us >= 1'000'000 && w.from_us < 2'000'000;
  }));
  EXPECT_LE(reads_during, 1'000'000 / kFastForwardInputUs + 1);
  EXPECT_GE(reads_during, 1'000'000 / 280);
  ASSERT_FALSE(host.loop.key_log().empty());
  EXPECT_EQ(host.loop.key_log()[0].word, 0x3B00);
  // After it, no wait longer than a frame: the machine runs on from where it got to.
  const auto after = std::find_if(host.waits.begin(), host.waits.end(),
                                  [](const FakeHost::Wait& w) { return w.from_us >= 2'000'000; });
  ASSERT_NE(after, host.waits.end());
  for (auto w = after; w != host.waits.end(); ++w) {
    EXPECT_LE(static_cast<double>(w->until_us - w->from_us), kFrameUs + 1);
  }
}

// The keys of a run that reads them: "a" typed with Ctrl-Break at frame 10.5, Down held from
// frame 30.5 for a second, and Esc at 3 s.
void TypeAndHoldKeys(FakeHost& host) {
  host.At(FramesUs(10.5), [&host] {
    host.loop.KeyTyped(0x1E61);
    host.loop.CtrlBreak();
  });
  host.At(FramesUs(30.5), [&host] { host.loop.KeyPressed(0x5000); });
  host.At(FramesUs(30.5) + 1'000'000, [&host] { host.loop.KeyReleased(); });
  host.At(3'000'000, [&host] { host.loop.KeyTyped(0x011B); });
}

// Keys go in at boundaries, Ctrl-Break first; a pressed key repeats on the emulated clock while
// held (after half a second, 10.9 a second), a typed one never; the log holds each key with the
// frame it went in at, and a headless run given the log as a script reads the same keys at
// the same frames and ends on the same screen.
TEST(RunLoop, KeysTheirRepeatsAndTheirLogReplayHeadless) {
  FakeHost host;
  std::vector<std::pair<uint16_t, uint64_t>> log;
  TypeAndHoldKeys(host);
  EXPECT_EQ(RunOn(host, KeyReader(log)), 5);
  ASSERT_GE(log.size(), 4u);
  // Ctrl-Break's 0000h word first, then the key typed with it.
  EXPECT_EQ(log[0], (std::pair<uint16_t, uint64_t>{0x0000, 12}));
  EXPECT_EQ(log[1], (std::pair<uint16_t, uint64_t>{0x1E61, 12}));
  const auto downs =
      std::count_if(log.begin(), log.end(), [](const auto& k) { return k.first == 0x5000; });
  EXPECT_NEAR(static_cast<double>(downs), 1 + 0.5 * 10.9, 1.5);
  EXPECT_EQ(log.back().first, 0x011B);

  const std::vector<DeliveredKey>& keys = host.loop.key_log();
  ASSERT_EQ(keys.size(), log.size());
  for (size_t i = 0; i < keys.size(); ++i) {
    EXPECT_EQ(keys[i].ctrl_break ? 0 : keys[i].word, log[i].first) << i;
    EXPECT_EQ(keys[i].frame, log[i].second) << i;
  }

  std::vector<std::pair<uint16_t, uint64_t>> replayed;
  headless::HeadlessOptions options;
  options.script = ParseScript(KeyLogScript(keys) + " wait:end").words;
  options.final_screen = false;
  std::ostringstream out;
  std::ostringstream err;
  headless::HeadlessHost replay(pc::MachineConfig{}, options, out, err);
  EXPECT_EQ(replay.Run(KeyReader(replayed)), 5);
  EXPECT_EQ(replayed, log);
}

// A stop asked for from inside a wait ends the run at that boundary, with the first status
// asked for; the frames before it were shown, only their changed lines, and a hidden picture
// shows nothing.
TEST(RunLoop, StopsAndShowsOnlyWhatChanged) {
  FakeHost host;
  host.At(FramesUs(20.5), [&host] {
    host.loop.Stop(7);
    host.loop.Stop(8);
  });
  host.at_boundary = [&](pc::Machine&, uint64_t frame) { host.visible = frame < 12 || frame > 15; };
  const int code = RunOn(host, StillScreen([](pc::Machine& m) {
                           // One text row changes at frame 5, another while hidden.
                           if (m.frame() == 5) m.memory().text()[160 * 3] = 'x';
                           if (m.frame() == 13) m.memory().text()[160 * 24] = 'y';
                         }));
  EXPECT_EQ(code, 7);
  ASSERT_EQ(host.shown.size(), 3u);
  EXPECT_EQ(host.shown[0].lines, 400u);
  // Frame 5's row: shown at the boundary that ends it.
  EXPECT_EQ(host.shown[1].frame, 5u);
  EXPECT_EQ(host.shown[1].lines, 16u);
  // The change made while hidden, once the picture can be seen again.
  EXPECT_EQ(host.shown[2].frame, 16u);
  EXPECT_EQ(host.shown[2].lines, 16u);
  // The stop came between boundaries 21 and 22: 22 ran no further.
  EXPECT_EQ(host.boundaries_without_wait.size(), 21u);
}

// What the program says it shows reaches the host once per change, the newest of a frame's,
// at the boundary that ends the frame and before the host's own turn there.
TEST(RunLoop, HandsTheNewestShownValueToTheHostOnceAtTheBoundary) {
  class ObservingHost : public FakeHost {
   public:
    void ShownChanged(const driver::Shown& value) override {
      log.push_back("item " + std::to_string(value.item) + " at " +
                    std::to_string(loop.machine()->frame()));
    }
    void AtBoundary(pc::Machine& machine, uint64_t frame) override {
      if (frame == 4 || frame == 7) log.push_back("boundary " + std::to_string(frame));
      FakeHost::AtBoundary(machine, frame);
    }
    std::vector<std::string> log;
  };
  ObservingHost host;
  ShownLatest shown;
  host.loop.ObserveShown(&shown);
  host.At(FramesUs(12.5), [&host] { host.loop.Stop(0); });
  const auto show = [&shown](int item) {
    driver::Shown value;
    value.screen = driver::Screen::kMenus;
    value.item = item;
    shown.Showing(value);
  };
  RunOn(host, StillScreen([&show](pc::Machine& m) {
          if (m.frame() == 3) show(1);
          if (m.frame() == 6) {
            show(2);
            show(3);
          }
        }));
  EXPECT_EQ(host.log,
            (std::vector<std::string>{"item 1 at 4", "boundary 4", "item 3 at 7", "boundary 7"}));
  EXPECT_EQ(host.loop.shown()->item, 3);
}

}  // namespace
}  // namespace emag::host

namespace emag::host {
namespace {

// Asks once, at the first boundary from frame `at` on, for a machine to start over on.
class RestartAt : public LiveIssue {
 public:
  RestartAt(FakeHost& host, uint64_t at) : host_(host), at_(at) {}
  LiveChange Poll() override {
    LiveChange change;
    if (restarted_at_us || host_.loop.machine()->frame() < at_) return change;
    restarted_at_us = host_.now_us;
    change.machine = pc::MachineConfig{};
    return change;
  }
  std::optional<int64_t> restarted_at_us;

 private:
  FakeHost& host_;
  uint64_t at_;
};

// A restart in the middle of a held key's repeats: the new machine reads the old one's keys at
// their frames, Ctrl-Break and repeats included, without waiting for the clock, and then goes on
// in real time, the key still repeating, to read what a headless run of the log reads.
TEST(RunLoop, ARestartReplaysTheKeyLogAtItsFramesThenGoesOnInRealTime) {
  FakeHost host;
  TypeAndHoldKeys(host);
  RestartAt live(host, 80);
  host.loop.WatchIssue(&live);
  std::optional<uint64_t> first_after;
  int64_t first_after_us = 0;
  host.at_boundary = [&](pc::Machine&, uint64_t frame) {
    if (live.restarted_at_us && !first_after) {
      first_after = frame;
      first_after_us = host.now_us;
    }
  };
  std::vector<std::pair<uint16_t, uint64_t>> reads[2];
  int runs = 0;
  const std::function<void(pc::Machine&)> program = [&](pc::Machine& machine) {
    ASSERT_LT(runs, 2);
    KeyReader(reads[runs++])(machine);
  };
  std::unique_ptr<pc::Machine> machine;
  EXPECT_EQ(RunRestarting(host.loop, {}, program, machine), 5);
  ASSERT_EQ(runs, 2);
  ASSERT_TRUE(live.restarted_at_us);
  // The replay took no time on the host's clock and ended at the frame the old machine reached.
  EXPECT_EQ(first_after, 80u);
  EXPECT_EQ(first_after_us, *live.restarted_at_us);
  // Ctrl-Break, the typed key, Down and some of its repeats.
  ASSERT_GE(reads[0].size(), 5u);
  ASSERT_GT(reads[1].size(), reads[0].size());
  EXPECT_TRUE(std::equal(reads[0].begin(), reads[0].end(), reads[1].begin()));

  std::vector<std::pair<uint16_t, uint64_t>> fresh;
  headless::HeadlessOptions options;
  options.script = ParseScript(KeyLogScript(host.loop.key_log()) + " wait:end").words;
  options.final_screen = false;
  std::ostringstream out;
  std::ostringstream err;
  headless::HeadlessHost headless(pc::MachineConfig{}, options, out, err);
  EXPECT_EQ(headless.Run(KeyReader(fresh)), 5);
  EXPECT_EQ(fresh, reads[1]);
}

}  // namespace
}  // namespace emag::host
