#include "src/host/common/run_loop.h"

#include <utility>

namespace emag::host {

RunLoop::RunLoop(RealTimeHost& host, double period_us)
    : host_(host), period_us_(period_us), pacer_(period_us, kMaxCatchUpFrames) {}

void RunLoop::SetPeriod(double period_us) {
  period_us_ = period_us;
  pacer_ = FramePacer(period_us_, kMaxCatchUpFrames);
}

void RunLoop::OnFrameBoundary(pc::Machine& machine, uint64_t frame) {
  if (replay_until_ > 0) {
    machine_ = &machine;
    newest_frame_ = frame > 0 ? frame - 1 : 0;
    while (replay_next_ < replay_keys_.size() && replay_keys_[replay_next_].frame <= frame) {
      const DeliveredKey& key = replay_keys_[replay_next_++];
      if (key.ctrl_break) {
        machine.CtrlBreak();
      } else {
        machine.keyboard().Push(key.word);
      }
    }
    if (frame < replay_until_) return;
    // Real time again, counted afresh from here.
    replay_until_ = 0;
    replay_keys_.clear();
    pacer_ = FramePacer(period_us_, kMaxCatchUpFrames);
    last_wait_us_ = host_.NowUs();
  }
  int64_t now = host_.NowUs();
  if (machine_ == nullptr) last_wait_us_ = now;
  machine_ = &machine;
  newest_frame_ = frame > 0 ? frame - 1 : 0;
  const bool fast_forward = host_.FastForward(now);
  // Frame `frame - 1` has just ended on the emulated clock; on the wall clock it ends at the
  // deadline of `frame`. The newest frame ended by then is the one to look at: this one,
  // unless the machine is catching up and the next has ended too.
  bool newest = true;
  if (fast_forward) {
    // No waiting for the wall clock; the input is still read, a few times a millisecond.
    if (now - last_input_us_ >= kFastForwardInputUs) {
      host_.ReadInput();
      last_input_us_ = now;
    }
    last_wait_us_ = now;
  } else {
    // After a fast-forward the machine is far ahead of the wall clock: count afresh.
    if (fast_forwarded_) pacer_ = FramePacer(period_us_, kMaxCatchUpFrames);
    Wait(frame);
    now = host_.NowUs();
    newest = pacer_.Deadline(frame, now) + static_cast<int64_t>(period_us_) > now;
  }
  fast_forwarded_ = fast_forward;
  if (stop_status_) {
    machine.Stop(*stop_status_);
    return;
  }
  if (live_ != nullptr) {
    LiveChange change = live_->Poll();
    if (change.status) host_.ShowStatus(*change.status);
    if (change.machine) {
      restart_ = std::move(change.machine);
      machine.Stop(0);
      return;
    }
  }
  bool shown = false;
  if (frame > 0 && newest) {
    // Only the frames looked at count for the rest: the last of a batch run at once sees all
    // that changed in the batch.
    const bool due = host_.PresentDue(now, fast_forward);
    bool active = !due || fast_forward || input_came_ || held_down_ || !keys_.empty() ||
                  !typed_keys_.empty() || ctrl_break_ || host_.Busy();
    if (due && host_.Visible()) {
      active = ShowIfChanged(machine, frame - 1) || active;
      shown = true;
    }
    still_.Note(active);
    input_came_ = false;
  }
  if (now - last_wait_us_ >= kMaxRunUs) {
    // A machine too slow for real time still shows its frames now and then, and lets the host
    // answer.
    if (frame > 0 && !shown && host_.Visible()) ShowIfChanged(machine, frame - 1);
    host_.Yield();
    last_wait_us_ = host_.NowUs();
  }
  DeliverKeys(machine, frame);
  if (observed_ != nullptr && observed_->TakeChange()) host_.ShownChanged(observed_->value());
  host_.AtBoundary(machine, frame);
  if (stop_status_) machine.Stop(*stop_status_);
}

void RunLoop::Wait(uint64_t frame) {
  int64_t now = host_.NowUs();
  int64_t deadline = pacer_.Deadline(frame, now);
  // A picture at rest sleeps through a few frames; input ends the sleep, and from then on the
  // frame's own deadline holds.
  const int64_t wake = still_.WakeTime(deadline, now, period_us_);
  for (;;) {
    const bool resting = !input_came_ && wake > deadline;
    const int64_t target = resting ? wake : deadline;
    if (target - now < host_.MinWaitUs() || stop_status_) break;
    host_.WaitUntil(target, resting);
    last_wait_us_ = now = host_.NowUs();
    // A wait that ran long (a stopped process, a hidden tab) starts the count afresh.
    deadline = pacer_.Deadline(frame, now);
  }
  host_.ReadInput();
}

bool RunLoop::ShowIfChanged(const pc::Machine& machine, uint64_t frame_counter) {
  CaptureFrameInputs(machine.vga(), machine.memory().text(), frame_counter, *current_);
  const LineSet changed = have_shown_ ? ChangedLines(*shown_, *current_) : LineSet().set();
  if (changed.none()) return false;
  std::swap(current_, shown_);
  have_shown_ = true;
  host_.Present(&machine, frame_counter, changed);
  return true;
}

void RunLoop::ShowChanged(const pc::Machine& machine, uint64_t frame_counter) {
  machine_ = &machine;
  newest_frame_ = frame_counter;
  ShowIfChanged(machine, frame_counter);
}

void RunLoop::ShowNewest() {
  host_.Present(machine_, newest_frame_, LineSet().set());
  if (machine_) {
    CaptureFrameInputs(machine_->vga(), machine_->memory().text(), newest_frame_, *shown_);
  }
  have_shown_ = machine_ != nullptr;
}

std::optional<pc::MachineConfig> RunLoop::TakeRestart() {
  std::optional<pc::MachineConfig> restart = std::move(restart_);
  restart_.reset();
  return restart;
}

void RunLoop::Replay(std::vector<DeliveredKey> log, uint64_t until_frame) {
  replay_keys_ = std::move(log);
  replay_next_ = 0;
  replay_until_ = until_frame;
}

void RunLoop::KeyPressed(uint16_t word) {
  input_came_ = true;
  keys_.push_back(word);
  held_down_ = true;
}

void RunLoop::KeyReleased() {
  input_came_ = true;
  held_down_ = false;
  typematic_.Release();
}

void RunLoop::KeyTyped(uint16_t word) {
  input_came_ = true;
  typed_keys_.push_back(word);
}

void RunLoop::CtrlBreak() {
  input_came_ = true;
  ctrl_break_ = true;
}

void RunLoop::PressNow(pc::Machine& machine, const ScriptWord& word) {
  if (word.kind != ScriptWord::Kind::kKey && word.kind != ScriptWord::Kind::kCtrlBreak) return;
  PressScriptKey(word, machine);
  key_log_.push_back({boundary_frame_, word.kind == ScriptWord::Kind::kCtrlBreak, word.key_word});
}

void RunLoop::Stop(int status) {
  if (!stop_status_) stop_status_ = status;
}

// A Ctrl-Break first, then the pressed keys, then the typed ones. The last key pressed starts
// the typematic, which stops at once unless that key is still held (a key pressed and let go
// within one frame does not repeat); then the repeats that have fallen due by the machine's
// clock go in.
void RunLoop::DeliverKeys(pc::Machine& machine, uint64_t frame) {
  const auto push = [&](uint16_t word) {
    machine.keyboard().Push(word);
    key_log_.push_back({frame, false, word});
  };
  if (ctrl_break_) {
    machine.CtrlBreak();
    key_log_.push_back({frame, true, 0});
  }
  boundary_frame_ = frame;
  ctrl_break_ = false;
  for (uint16_t word : keys_) push(word);
  for (uint16_t word : typed_keys_) push(word);
  typed_keys_.clear();
  if (!keys_.empty()) typematic_.Press(keys_.back(), machine.now_dots());
  if (!held_down_) typematic_.Release();
  keys_.clear();
  for (int n = typematic_.Due(machine.now_dots()); n > 0; --n) push(typematic_.word());
}

int RunRestarting(RunLoop& loop, const pc::MachineConfig& config,
                  const std::function<void(pc::Machine&)>& program,
                  std::unique_ptr<pc::Machine>& machine) {
  if (!machine) machine = std::make_unique<pc::Machine>(config);
  for (;;) {
    machine->SetHost(&loop);
    const int status = machine->Run(program);
    std::optional<pc::MachineConfig> next = loop.TakeRestart();
    if (!next || loop.stop_status()) {
      machine->SetHost(nullptr);
      return status;
    }
    const uint64_t frame = machine->frame();
    machine->SetHost(nullptr);
    // The old machine goes before the new one is made: the loop forgets the old one's address.
    machine.reset();
    machine = std::make_unique<pc::Machine>(std::move(*next));
    if (frame > 0) loop.Replay(loop.key_log(), frame);
  }
}

}  // namespace emag::host
