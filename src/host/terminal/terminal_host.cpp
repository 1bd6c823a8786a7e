#include "src/host/terminal/terminal_host.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <optional>
#include <string>

#include "src/host/common/exit_status.h"
#include "src/host/common/final_screen.h"
#include "src/host/common/pacing.h"
#include "src/host/terminal/keys.h"
#include "src/host/terminal/picture.h"
#include "src/host/terminal/session.h"
#include "src/pc/timing.h"

namespace emag::host::terminal {

namespace {

constexpr double kFramePeriodUs = 1e6 / pc::kFramesPerSecond;
// How late the host may fall and still run the frames it missed, as in the window.
constexpr int kMaxCatchUpFrames = 4;
// While Tab fast-forwards: how often the terminal's input is read, and pictures written (a
// terminal over a slow line could not take one a frame).
constexpr int64_t kFastForwardInputUs = 250;
constexpr int64_t kFastForwardShowUs = 1'000'000 / 30;

EncoderSettings SettingsFor(const TerminalOptions& options) {
  EncoderSettings settings;
  settings.charset = options.charset;
  settings.depth = options.charset == Charset::kCp437 ? ColourDepth::kEight
                                                      : DepthFromClaims(ReadColourClaims());
  return settings;
}

class TerminalHost : public pc::Host {
 public:
  TerminalHost(TerminalSession& session, const TerminalOptions& options)
      : session_(session),
        encoder_(SettingsFor(options)),
        keys_(std::getenv("TERM"), options.charset == Charset::kUtf8),
        pacer_(kFramePeriodUs, kMaxCatchUpFrames) {}

  void OnFrameBoundary(pc::Machine& machine, uint64_t frame) override;
  std::optional<int> stop_status() const { return stop_status_; }
  // Writes what brings the terminal to `picture`, fitting it to the terminal's size first;
  // whether anything was written.
  bool Show(const Picture& picture);
  // The line after the picture, for a board's terminal that keeps the final screen as it is.
  void MoveBelowPicture();

 private:
  // Waits until wake_us, or, once input has come, until deadline_us (which may have passed).
  void WaitUntil(int64_t deadline_us, int64_t wake_us);
  void ReadInput(int timeout_ms);

  TerminalSession& session_;
  FrameEncoder encoder_;
  KeyDecoder keys_;
  FramePacer pacer_;
  HeldKey tab_;                  // held, it fast-forwards
  bool fast_forwarded_ = false;  // at the last boundary
  StillFrames still_;
  bool input_came_ = false;  // since the last frame boundary
  int64_t last_input_us_ = 0;
  int64_t last_show_us_ = 0;
  std::vector<KeyAction> pending_;
  std::optional<int> stop_status_;
  bool fitted_ = false;  // the picture's place is worked out for the terminal's size
  bool too_small_ = false;
  TerminalSize size_;
  int top_ = 0;
};

void TerminalHost::OnFrameBoundary(pc::Machine& machine, uint64_t frame) {
  const int64_t now_us = MonotonicNowUs();
  const bool fast_forward = tab_.Held(now_us);
  if (fast_forward) {
    // No waiting for the wall clock; the keys are still read, a few times a millisecond.
    if (now_us - last_input_us_ >= kFastForwardInputUs) {
      ReadInput(0);
      last_input_us_ = now_us;
    }
  } else {
    // After a fast-forward the machine is far ahead of the wall clock: count afresh.
    if (fast_forwarded_) pacer_ = FramePacer(kFramePeriodUs, kMaxCatchUpFrames);
    const int64_t deadline = pacer_.Deadline(frame, now_us);
    WaitUntil(deadline, still_.WakeTime(deadline, now_us, kFramePeriodUs));
  }
  fast_forwarded_ = fast_forward;
  if (auto status = session_.SignalStatus()) stop_status_ = status;
  bool active = fast_forward || input_came_ || !pending_.empty();
  input_came_ = false;
  if (!stop_status_ && frame > 0 &&
      (!fast_forward || now_us - last_show_us_ >= kFastForwardShowUs)) {
    active = Show(CapturePicture(machine, frame - 1)) || active;
    last_show_us_ = now_us;
  }
  still_.Note(active);
  for (const KeyAction& key : pending_) {
    if (stop_status_) break;
    switch (key.kind) {
      case KeyAction::Kind::kPcKey:
        machine.keyboard().Push(key.word);
        break;
      case KeyAction::Kind::kCtrlBreak:
        machine.CtrlBreak();
        break;
      case KeyAction::Kind::kQuit:
        stop_status_ = 0;
        break;
      case KeyAction::Kind::kFastForward:
      case KeyAction::Kind::kNone:
        break;
    }
  }
  pending_.clear();
  if (stop_status_) machine.Stop(*stop_status_);
}

void TerminalHost::WaitUntil(int64_t deadline_us, int64_t wake_us) {
  // Input ends a rest through several frames: from then on the frame's own deadline holds.
  const auto target = [&] { return input_came_ ? deadline_us : wake_us; };
  // The last part of a millisecond is not waited for, which costs nothing: the next deadline
  // is counted from the same origin.
  for (int64_t left = target() - MonotonicNowUs(); left >= 1000 && !stop_status_;
       left = target() - MonotonicNowUs()) {
    if (session_.SignalStatus()) return;
    int timeout_ms = static_cast<int>(left / 1000);
    // A partial sequence (a lone Esc so far) is decided when its short wait runs out.
    const int pending_ms = keys_.PendingTimeoutMs();
    if (pending_ms >= 0) timeout_ms = std::min(timeout_ms, pending_ms + 1);
    ReadInput(timeout_ms);
  }
  ReadInput(0);
}

void TerminalHost::ReadInput(int timeout_ms) {
  char buffer[4096];
  const int n = session_.Read(buffer, sizeof buffer, timeout_ms);
  if (n < 0) {
    stop_status_ = kExitHangup;
    return;
  }
  if (n > 0) {
    keys_.Push(buffer, static_cast<size_t>(n));
    input_came_ = true;
  }
  for (const KeyAction& key : keys_.TakeKeys()) {
    if (key.kind == KeyAction::Kind::kFastForward) {
      tab_.Press(MonotonicNowUs());
      continue;
    }
    pending_.push_back(key);
    // Ctrl+Q acts at once, whatever the frame.
    if (key.kind == KeyAction::Kind::kQuit) stop_status_ = 0;
  }
}

bool TerminalHost::Show(const Picture& picture) {
  std::string out;
  if (session_.TakeResize() || !fitted_) {
    fitted_ = true;
    size_ = session_.Size();
    // A pseudo-terminal nobody gave a size (some boards' doors) says 0x0: take it as 80x25.
    if (size_.rows == 0 || size_.columns == 0) size_ = {kRows, kColumns};
    too_small_ = size_.rows < kRows || size_.columns < kColumns;
    encoder_.Forget();
    out += "\x1b[0m\x1b[?25l\x1b[H\x1b[2J";
    if (too_small_) {
      std::string message = "emag needs a terminal of at least " + std::to_string(kColumns) + "x" +
                            std::to_string(kRows) + " (this one is " +
                            std::to_string(size_.columns) + "x" + std::to_string(size_.rows) + ")";
      if (size_.columns > 0 && message.size() > static_cast<size_t>(size_.columns)) {
        message.resize(static_cast<size_t>(size_.columns));
      }
      out += message;
    } else {
      top_ = (size_.rows - kRows) / 2;
      encoder_.SetOrigin(top_, (size_.columns - kColumns) / 2);
    }
  }
  if (!too_small_) encoder_.Update(picture, out);
  if (!out.empty() && !session_.Write(out)) stop_status_ = kExitHangup;
  return !out.empty();
}

void TerminalHost::MoveBelowPicture() {
  if (too_small_) return;
  session_.Write("\x1b[0m\x1b[" + std::to_string(top_ + kRows) + ";1H\r\n");
}

}  // namespace

bool StandardStreamsAreTerminal() {
  return isatty(STDIN_FILENO) == 1 && isatty(STDOUT_FILENO) == 1;
}

int RunTerminal(const pc::MachineConfig& config, const std::function<void(pc::Machine&)>& program,
                const TerminalOptions& options) {
  TerminalSession session;
  TerminalSession::Setup setup;
  // A board's terminal has one screen, and the door's picture is what stays on it.
  setup.alternate_screen = options.charset == Charset::kUtf8;
  setup.ice_colours = options.charset == Charset::kCp437;
  std::string error;
  if (!session.Open(setup, error)) {
    std::cerr << "emag: cannot run in the terminal: " << error << "\n";
    return kExitFailure;
  }
  try {
    TerminalHost host(session, options);
    pc::Machine machine(config);
    machine.SetHost(&host);
    const int program_status = machine.Run(program);
    if (host.stop_status()) {
      session.Restore();
      return *host.stop_status();
    }
    if (options.charset == Charset::kCp437) {
      host.Show(CapturePicture(machine, machine.frame()));
      host.MoveBelowPicture();
      session.Restore();
      return program_status;
    }
    const bool alternate = session.alternate_screen();
    if (!alternate) session.Write("\x1b[0m\x1b[H\x1b[2J");
    session.Restore();
    std::cout << FinalScreenText(machine, true) << std::flush;
    return program_status;
  } catch (...) {
    session.Restore();
    throw;
  }
}

}  // namespace emag::host::terminal
