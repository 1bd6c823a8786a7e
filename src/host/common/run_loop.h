// The real-time run of the hosts that keep the wall clock (the window, the terminal, the page).
//
// The machine calls the loop at every frame boundary. There the loop waits until the wall clock
// reaches the frame's deadline (or, on a picture at rest, sleeps through a few frames), stops
// the machine when a stop was asked for, shows the newest finished frame's changed lines, and
// hands the keys that came in to the machine, each logged with the frame it went in at. A host
// only implements RealTimeHost: its clock, its wait, its input and its picture.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/host/common/frame_changes.h"
#include "src/host/common/pacing.h"
#include "src/host/common/script.h"
#include "src/host/common/shown_latest.h"
#include "src/pc/machine.h"
#include "src/pc/timing.h"

namespace emag::host {

// The wall time of one emulated frame at the VGA's 70.0866 Hz.
constexpr double kFramePeriodUs = 1e6 / pc::kFramesPerSecond;
// How late a host may fall and still run the frames it missed: a few, so that a short hitch is
// made good without the program visibly racing after a long one.
constexpr int kMaxCatchUpFrames = 4;
// While fast-forwarding: how often the host's input is read.
constexpr int64_t kFastForwardInputUs = 250;
// A machine too slow for real time still lets the host answer (read its input, give a page's
// browser its turn) this often.
constexpr int64_t kMaxRunUs = 50'000;

// What the loop needs of a host. Its input functions call the loop's (RunLoop::KeyPressed and
// the rest) as input comes in.
class RealTimeHost {
 public:
  virtual ~RealTimeHost() = default;
  // The host's monotonic clock, in microseconds.
  virtual int64_t NowUs() = 0;
  // Waits until `until_us`, reading input as it comes; may return sooner (once input came, on a
  // signal, on a stop), and the loop then decides again. `resting`: the wait sleeps through
  // frames of a picture at rest.
  virtual void WaitUntil(int64_t until_us, bool resting) = 0;
  // Reads the input that is there, without waiting.
  virtual void ReadInput() = 0;
  // The host's smallest wait worth making: a shorter one is not waited for.
  virtual int64_t MinWaitUs() const { return 1000; }
  // Lets the host answer while the machine runs behind the clock (default: read the input).
  virtual void Yield() { ReadInput(); }
  // Whether the user holds the fast-forward key now: no waiting for the wall clock then.
  virtual bool FastForward(int64_t /*now_us*/) { return false; }
  // Whether a changed frame may be shown now; one held back counts as a change, and the newest
  // goes out at the next boundary where it is due.
  virtual bool PresentDue(int64_t /*now_us*/, bool /*fast_forward*/) { return true; }
  // Whether anything of the picture can be seen (a minimised window cannot).
  virtual bool Visible() { return true; }
  // Shows the lines `changed` of frame `frame_counter` of `machine` (black without a machine);
  // the others are those of the frame shown before.
  virtual void Present(const pc::Machine* machine, uint64_t frame_counter,
                       const LineSet& changed) = 0;
  // At every boundary the machine reaches, after the keys went in (the recordings, a page's
  // script words). The host may stop the run from here.
  virtual void AtBoundary(pc::Machine& /*machine*/, uint64_t /*frame*/) {}
  // What the program shows, at the first boundary after it changed (before AtBoundary).
  virtual void ShownChanged(const driver::Shown& /*shown*/) {}
  // Whether the host has input of its own still to give (a page's script): the picture does not
  // rest meanwhile.
  virtual bool Busy() const { return false; }
  // A line for the user about the run's issue (a rebuild's errors); "" takes it away.
  virtual void ShowStatus(const std::string& /*line*/) {}
};

// What a live issue (one that an editor changes while the run goes on) has to say at a
// boundary: a machine to start over on, and a new status line.
struct LiveChange {
  std::optional<pc::MachineConfig> machine;  // the rebuilt issue's
  std::optional<std::string> status;         // "" for none
};

// An issue that may change during the run. Poll never waits: it looks whether its files
// changed, and rebuilds them when they did.
class LiveIssue {
 public:
  virtual ~LiveIssue() = default;
  virtual LiveChange Poll() = 0;
};

class RunLoop : public pc::Host {
 public:
  // `period_us`: the wall time of an emulated frame (a display's refresh for --pace display).
  explicit RunLoop(RealTimeHost& host, double period_us = kFramePeriodUs);

  void SetPeriod(double period_us);
  // The observer the program was given; the loop hands its new values to the host.
  void ObserveShown(ShownLatest* shown) { observed_ = shown; }
  // The newest value of what the program shows (null when no observer was given).
  const driver::Shown* shown() const { return observed_ ? &observed_->value() : nullptr; }
  void OnFrameBoundary(pc::Machine& machine, uint64_t frame) override;

  // The issue that is polled at every boundary of real time; a change of machine stops the
  // machine at that boundary (before its keys go in), for RunRestarting to start the next.
  void WatchIssue(LiveIssue* live) { live_ = live; }
  // The next run's machine, once one was asked for (and forgets it).
  std::optional<pc::MachineConfig> TakeRestart();
  // Makes the boundaries before frame `until_frame` virtual time: each takes the keys `log`
  // gave at it, and nothing waits, shows or reads the host's input; from `until_frame` on the
  // run is in real time again, and the picture shown is what changed since the last one.
  void Replay(std::vector<DeliveredKey> log, uint64_t until_frame);
  bool replaying() const { return replay_until_ > 0; }

  // Input, as the host receives it. A pressed key repeats on the emulated clock while it is
  // held (until KeyReleased); a typed one (a wheel's notch, a terminal's key, which repeats by
  // itself) never does.
  void KeyPressed(uint16_t word);
  void KeyReleased();
  void KeyTyped(uint16_t word);
  void CtrlBreak();
  // A key word or Ctrl-Break of a script, into the machine now (at a boundary), logged as the
  // others are.
  void PressNow(pc::Machine& machine, const ScriptWord& word);
  // Something came in that the program may answer (an event, a byte): the picture's rest ends.
  void InputCame() { input_came_ = true; }
  bool input_came() const { return input_came_; }

  // Ends the run at the next boundary (or now, from inside a wait) with `status`; the first
  // status asked for stays.
  void Stop(int status);
  std::optional<int> stop_status() const { return stop_status_; }

  // Shows the newest finished frame whole, at once (a window's lost picture, a terminal's new
  // size), and takes it as the one on screen.
  void ShowNewest();
  // Shows what changed since the frame on screen, in frame `frame_counter` (after the run:
  // the final screen).
  void ShowChanged(const pc::Machine& machine, uint64_t frame_counter);

  // The machine at the last boundary (null before the first) and its newest finished frame.
  const pc::Machine* machine() const { return machine_; }
  uint64_t newest_frame() const { return newest_frame_; }
  bool fast_forwarding() const { return fast_forwarded_; }
  bool resting() const { return still_.resting(); }
  // Every key handed to the machine, in order: a later run given the same keys at the same
  // frames reads the same bytes.
  const std::vector<DeliveredKey>& key_log() const { return key_log_; }

 private:
  void Wait(uint64_t frame);
  // Whether the frame's lines differed from those on screen (and were shown).
  bool ShowIfChanged(const pc::Machine& machine, uint64_t frame_counter);
  void DeliverKeys(pc::Machine& machine, uint64_t frame);

  RealTimeHost& host_;
  double period_us_;
  FramePacer pacer_;
  StillFrames still_;
  bool input_came_ = false;      // since the last boundary looked at
  bool fast_forwarded_ = false;  // at the last boundary
  int64_t last_input_us_ = 0;
  int64_t last_wait_us_ = 0;
  std::optional<int> stop_status_;

  const pc::Machine* machine_ = nullptr;
  uint64_t newest_frame_ = 0;
  // The inputs of the frame on screen, and of the newest one.
  std::unique_ptr<FrameInputs> shown_ = std::make_unique<FrameInputs>();
  std::unique_ptr<FrameInputs> current_ = std::make_unique<FrameInputs>();
  bool have_shown_ = false;

  std::vector<uint16_t> keys_;
  std::vector<uint16_t> typed_keys_;
  bool ctrl_break_ = false;
  bool held_down_ = false;  // the last key pressed is still down
  Typematic typematic_;
  uint64_t boundary_frame_ = 0;  // of the keys delivered last
  std::vector<DeliveredKey> key_log_;
  ShownLatest* observed_ = nullptr;

  LiveIssue* live_ = nullptr;
  std::optional<pc::MachineConfig> restart_;
  std::vector<DeliveredKey> replay_keys_;
  size_t replay_next_ = 0;
  uint64_t replay_until_ = 0;  // 0: no replay
};

// Runs `program` on `machine` (made from `config` when null), and whenever `loop` asks for a
// restart, on a new machine of the restart's config with the run's keys replayed up to the frame
// the last machine had reached. Returns the program status of the last machine, which stays in
// `machine`.
int RunRestarting(RunLoop& loop, const pc::MachineConfig& config,
                  const std::function<void(pc::Machine&)>& program,
                  std::unique_ptr<pc::Machine>& machine);

}  // namespace emag::host
