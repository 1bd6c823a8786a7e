// Real-time pacing shared by the hosts that keep the wall clock (the window, the page, the
// terminal).
//
// Wall times are microseconds of the host's monotonic clock. Emulated frame n is due at the
// wall time origin + n frame periods; the host sleeps until then. A host that has fallen behind
// (a suspended laptop, a slow machine) runs the frames it missed back to back while it is at
// most a few frames late, and otherwise starts counting afresh from the frame at hand, so the
// program never runs faster than real time for more than those few frames.
#pragma once

#include <cstdint>

namespace emag::host {

class FramePacer {
 public:
  // period_us: the wall time of one emulated frame; max_catch_up_frames: how late the host may
  // be and still run the missed frames.
  FramePacer(double period_us, int max_catch_up_frames)
      : period_us_(period_us), max_catch_up_frames_(max_catch_up_frames) {}

  // The wall time at which frame `frame` begins, seen at wall time `now_us`: later than now
  // means "wait until then".
  int64_t Deadline(uint64_t frame, int64_t now_us);

 private:
  double period_us_;
  int max_catch_up_frames_;
  bool started_ = false;
  uint64_t origin_frame_ = 0;
  int64_t origin_us_ = 0;
};

// A picture at rest. After a second of frames in which nothing on screen changed and no event
// came, a real-time host sleeps through kFramesPerWake frames at a time and runs them when it
// wakes, so that a window at rest wakes about 17 times a second instead of 70. An event ends
// the sleep at once (the host then waits for the frame's own deadline), so keys are never late;
// a change the program makes on its own while the host sleeps is shown up to three frames late,
// once, and from then on every frame is waited for again. Three frames late stays within the
// pacer's catch-up, so the emulated clock loses nothing.
class StillFrames {
 public:
  static constexpr int kFramesBeforeResting = 70;
  static constexpr int kFramesPerWake = 4;

  // At each frame boundary: whether anything changed on screen or came in since the last one.
  void Note(bool active) {
    if (active) {
      still_ = 0;
    } else if (still_ < kFramesBeforeResting) {
      ++still_;
    }
  }
  bool resting() const { return still_ >= kFramesBeforeResting; }
  // When to wake for the frame due at deadline_us, seen at now_us: its deadline, or while
  // resting and ahead of the clock, the deadline of the last frame of the batch.
  int64_t WakeTime(int64_t deadline_us, int64_t now_us, double period_us) const;

 private:
  int still_ = 0;
};

// The BIOS's typematic: a held key repeats after 500 ms, 10.9 times a second, counted on the
// emulated clock (in dots), so that a held Down scrolls at the same pace in every run.
class Typematic {
 public:
  void Press(uint16_t word, uint64_t now_dots);
  void Release() { held_ = false; }
  bool held() const { return held_; }
  uint16_t word() const { return word_; }
  // The number of repeats that fall due by `now_dots` and have not been counted yet.
  int Due(uint64_t now_dots);

 private:
  bool held_ = false;
  uint16_t word_ = 0;
  uint64_t next_dots_ = 0;
};

// The host's monotonic clock, in microseconds.
int64_t MonotonicNowUs();

}  // namespace emag::host
