#include "src/host/sdl/pacing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "src/pc/timing.h"

namespace emag::host::sdl {
namespace {

TEST(SdlPacing, FramesFollowTheClockCatchUpALittleAndResynchroniseAfterAStall) {
  struct Step {
    uint64_t frame;
    int64_t now_us;
    int64_t deadline_us;
  };
  const Step steps[] = {
      {10, 5'000, 5'000},                              // the first boundary starts the count
      {11, 5'100, 6'000},                              // ahead: wait
      {12, 6'000, 7'000},     {13, 9'500, 8'000},      // 1.5 frames late: run at once ...
      {14, 9'600, 9'000},                              // ... and the next, until caught up
      {15, 9'700, 10'000},    {16, 14'900, 11'000},    // 3.9 frames late: still caught up
      {17, 14'950, 12'000},   {18, 100'000, 100'000},  // a long stall: count afresh from here
      {19, 100'010, 101'000},
  };
  FramePacer pacer(1000.0, 4);
  for (const Step& step : steps) {
    EXPECT_EQ(pacer.Deadline(step.frame, step.now_us), step.deadline_us) << "frame " << step.frame;
  }
}

// Emulated frames at 70 Hz on a display of `refresh_hz` (0: of unknown rate), a new frame at
// every boundary; with vsync a present waits for the display's next refresh. The program itself
// takes no time.
struct PacedRun {
  uint64_t frames = 0;
  std::vector<uint64_t> shown;  // the frame each present showed
  std::vector<int64_t> at_us;   // when each present went out
};

PacedRun Simulate(double refresh_hz, bool vsync, int64_t seconds) {
  const double frame_us = 1e6 / pc::kFramesPerSecond;
  const double refresh_us = refresh_hz > 0 ? 1e6 / refresh_hz : 0;
  FramePacer pacer(frame_us, 4);
  PresentClock clock(refresh_us, frame_us, vsync);
  PacedRun run;
  int64_t now = 0;
  const int64_t end = seconds * 1'000'000;
  for (uint64_t frame = 0; now < end; ++frame) {
    now = std::max(now, pacer.Deadline(frame, now));
    run.frames = frame;
    if (frame == 0 || !clock.Due(now)) continue;
    if (vsync) {
      const double refresh = std::ceil(static_cast<double>(now) / refresh_us);
      now = static_cast<int64_t>(std::llround(refresh * refresh_us));
    }
    clock.Presented(now);
    run.shown.push_back(frame - 1);
    run.at_us.push_back(now);
  }
  return run;
}

TEST(SdlPacing, A60HzDisplayShowsANewFrameAtEveryRefreshWithoutSlowingTheMachine) {
  for (bool vsync : {true, false}) {
    SCOPED_TRACE(vsync ? "vsync" : "no vsync");
    const PacedRun run = Simulate(60, vsync, 10);
    // Real time: 70.0866 frames a second.
    EXPECT_NEAR(static_cast<double>(run.frames), 700.9, 1.5);
    // Every refresh got a frame, each newer than the one before, and no refresh two.
    EXPECT_NEAR(static_cast<double>(run.shown.size()), 600, 2);
    for (size_t i = 1; i < run.shown.size(); ++i) ASSERT_GT(run.shown[i], run.shown[i - 1]);
    for (size_t i = 2; i < run.at_us.size(); ++i) {
      ASSERT_GE(run.at_us[i] - run.at_us[i - 2], 1e6 / 60) << "three presents in two refreshes";
    }
  }
}

TEST(SdlPacing, OnAFastDisplayOrOneOfUnknownRateEveryFrameIsPresented) {
  for (auto [hz, vsync] : {std::pair{0.0, false}, std::pair{144.0, true}, {144.0, false}}) {
    const PacedRun run = Simulate(hz, vsync, 2);
    EXPECT_NEAR(static_cast<double>(run.frames), 140.2, 1.5) << hz;
    ASSERT_FALSE(run.shown.empty());
    EXPECT_EQ(run.shown.size(), run.shown.back() + 1) << hz;  // frames 0 to the last
  }
}

// A run on a picture at rest: the program changes the screen by itself at frame 300, and a key
// comes at 7 s. The host sleeps until the wake time, or until the key if it comes first (and
// then until the frame's own deadline).
TEST(SdlPacing, APictureAtRestWakesTheHostEveryFourFramesWithoutLosingTimeOrDelayingKeys) {
  const double frame_us = 1e6 / pc::kFramesPerSecond;
  FramePacer pacer(frame_us, 4);
  StillFrames still;
  int64_t now = 0;
  std::optional<int64_t> key_at = 7'000'000;
  int wakes = 0;
  int64_t change_late_us = -1;
  int64_t key_shown_late_us = -1;
  uint64_t frame = 0;
  for (; now < 10'000'000; ++frame) {
    const int64_t deadline = pacer.Deadline(frame, now);
    const int64_t wake = still.WakeTime(deadline, now, frame_us);
    bool event = false;
    if (wake > now) {
      ++wakes;
      if (key_at && *key_at < wake) {
        now = std::max(*key_at, deadline);
        event = true;
        key_shown_late_us = now - *key_at;  // its frame boundary runs at once or on time
        key_at.reset();
      } else {
        now = wake;
      }
    }
    ASSERT_LE(now - deadline, std::llround(3 * frame_us)) << "frame " << frame;
    if (frame == 300) change_late_us = now - deadline;
    still.Note(frame == 300 || event);
    if (frame >= 300 && frame < 370) {
      ASSERT_FALSE(still.resting()) << frame;
    }
  }
  // The clock is kept: 70.0866 frames a second.
  EXPECT_NEAR(static_cast<double>(frame), 700.9, 1.5);
  // A second of frames woken for after the start, the change and the key each (210), and a
  // wake every four frames of the 490 others: about 333 wakes, not 700.
  EXPECT_NEAR(wakes, 210 + 490 / 4, 4);
  EXPECT_GE(change_late_us, 0);
  EXPECT_LE(change_late_us, std::llround(3 * frame_us));
  EXPECT_LE(key_shown_late_us, std::llround(frame_us));
}

TEST(SdlPacing, TypematicRepeatsAHeldKeyAfterHalfASecondAtTenPointNinePerSecond) {
  constexpr uint64_t kMs = pc::MicrosecondsToDots(1000);
  Typematic typematic;
  EXPECT_EQ(typematic.Due(10'000 * kMs), 0);  // nothing held
  typematic.Press(0x5000, 1000 * kMs);
  EXPECT_EQ(typematic.word(), 0x5000);
  EXPECT_EQ(typematic.Due(1499 * kMs), 0);
  EXPECT_EQ(typematic.Due(1500 * kMs), 1);
  EXPECT_EQ(typematic.Due(1591 * kMs), 0);
  EXPECT_EQ(typematic.Due(1592 * kMs), 1);
  // Ten seconds held: 500 ms of delay, then 10.9 a second.
  EXPECT_EQ(typematic.Due(11'450 * kMs), 107);
  // Another key takes over and waits its own delay.
  typematic.Press(0x4800, 12'000 * kMs);
  EXPECT_EQ(typematic.Due(12'400 * kMs), 0);
  EXPECT_EQ(typematic.word(), 0x4800);
  typematic.Release();
  EXPECT_EQ(typematic.Due(20'000 * kMs), 0);
}

}  // namespace
}  // namespace emag::host::sdl
