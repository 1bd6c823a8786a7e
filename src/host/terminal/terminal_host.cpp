#include "src/host/terminal/terminal_host.h"

#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <optional>
#include <string>

#include "src/common/visible_text.h"
#include "src/host/common/exit_status.h"
#include "src/host/common/final_screen.h"
#include "src/host/common/pacing.h"
#include "src/host/common/run_loop.h"
#include "src/host/terminal/keys.h"
#include "src/host/terminal/picture.h"
#include "src/host/terminal/session.h"
#include "src/pc/timing.h"

namespace emag::host::terminal {

namespace {

// While Tab fast-forwards: how often pictures are written (a terminal over a slow line could not
// take one a frame).
constexpr int64_t kFastForwardShowUs = 1'000'000 / 30;
// Ctrl+C is the PC's Ctrl-Break, which the magazine ignores: the first says how to quit, for
// this long, and a second within that time quits.
constexpr int64_t kQuitHintUs = 2'000'000;
constexpr char kQuitHint[] = "Ctrl+Q quits";
// Ctrl+Z's key word.
constexpr uint16_t kCtrlZ = 0x2C1A;

EncoderSettings SettingsFor(const TerminalOptions& options) {
  EncoderSettings settings;
  settings.charset = options.charset;
  settings.depth = options.charset == Charset::kCp437 ? ColourDepth::kEight
                                                      : DepthFromClaims(ReadColourClaims());
  return settings;
}

class TerminalHost : public RealTimeHost {
 public:
  TerminalHost(TerminalSession& session, const TerminalOptions& options)
      : session_(session),
        encoder_(SettingsFor(options)),
        keys_(std::getenv("TERM"), options.charset == Charset::kUtf8),
        job_control_(options.charset == Charset::kUtf8) {}

  RunLoop& loop() { return loop_; }
  std::optional<int> stop_status() const { return loop_.stop_status(); }
  // Writes what brings the terminal to `picture`, fitting it to the terminal's size first;
  // whether anything was written.
  bool Show(const Picture& picture);
  // The line after the picture, for a board's terminal that keeps the final screen as it is.
  void MoveBelowPicture();

  // The run loop's host.
  int64_t NowUs() override { return MonotonicNowUs(); }
  void WaitUntil(int64_t until_us, bool resting) override;
  void ReadInput() override { Read(0); }
  bool FastForward(int64_t now_us) override { return tab_.Held(now_us); }
  bool PresentDue(int64_t now_us, bool fast_forward) override {
    return !fast_forward || now_us - last_show_us_ >= kFastForwardShowUs;
  }
  void Present(const pc::Machine* machine, uint64_t frame_counter, const LineSet& changed) override;
  void ShowStatus(const std::string& line) override;

 private:
  // The status line, below the picture where there is room, else as the terminal's title.
  void WriteStatus();

  void Read(int timeout_ms);
  // A Ctrl+C: the PC's Ctrl-Break, and the hint; a second while the hint shows quits.
  void CtrlC();
  // Takes the hint away once its time is up.
  void EndHint(int64_t now_us);
  // After a resize, or a stop and a continue: the whole picture anew.
  void Refit(bool resized);

  TerminalSession& session_;
  FrameEncoder encoder_;
  KeyDecoder keys_;
  RunLoop loop_{*this};
  HeldKey tab_;  // held, it fast-forwards
  int64_t last_show_us_ = 0;
  // Ctrl+Z stops emag as a shell's job (not on a board's terminal, which has no shell to go to).
  bool job_control_;
  int64_t hint_until_us_ = 0;  // while the hint shows
  bool hint_over_picture_ = false;
  bool fitted_ = false;  // the picture's place is worked out for the terminal's size
  bool too_small_ = false;
  TerminalSize size_;
  int top_ = 0;
  std::string status_;
  bool status_in_title_ = false;  // the title was set
};

void TerminalHost::WaitUntil(int64_t until_us, bool) {
  if (auto status = session_.SignalStatus()) {
    loop_.Stop(*status);
    return;
  }
  int timeout_ms = static_cast<int>((until_us - MonotonicNowUs()) / 1000);
  if (timeout_ms <= 0) return;
  // A partial sequence (a lone Esc so far) is decided when its short wait runs out.
  const int pending_ms = keys_.PendingTimeoutMs();
  if (pending_ms >= 0) timeout_ms = std::min(timeout_ms, pending_ms + 1);
  Read(timeout_ms);
}

void TerminalHost::Read(int timeout_ms) {
  char buffer[4096];
  const int n = session_.Read(buffer, sizeof buffer, timeout_ms);
  if (auto status = session_.SignalStatus()) loop_.Stop(*status);
  if (n < 0) {
    loop_.Stop(kExitHangup);
    return;
  }
  if (n > 0) {
    keys_.Push(buffer, static_cast<size_t>(n));
    loop_.InputCame();
  }
  EndHint(MonotonicNowUs());
  Refit(session_.TakeResize());
  for (const KeyAction& key : keys_.TakeKeys()) {
    switch (key.kind) {
      case KeyAction::Kind::kPcKey:
        if (job_control_ && key.word == kCtrlZ) {
          // As a shell's Ctrl+Z would: the terminal given back, emag stopped until fg.
          std::raise(SIGTSTP);
          Refit(false);
          break;
        }
        loop_.KeyTyped(key.word);
        break;
      case KeyAction::Kind::kCtrlBreak:
        CtrlC();
        break;
      case KeyAction::Kind::kQuit:
        // Ctrl+Q acts at once, whatever the frame.
        loop_.Stop(0);
        break;
      case KeyAction::Kind::kFastForward:
        tab_.Press(MonotonicNowUs());
        loop_.InputCame();
        break;
      case KeyAction::Kind::kNone:
        break;
    }
  }
}

void TerminalHost::Refit(bool resized) {
  const bool continued = session_.TakeContinued();
  if (!resized && !continued) return;
  fitted_ = false;
  hint_until_us_ = 0;
  loop_.ShowNewest();
}

void TerminalHost::CtrlC() {
  const int64_t now = MonotonicNowUs();
  if (hint_until_us_ != 0 && now < hint_until_us_) {
    loop_.Stop(kExitInterrupted);
    return;
  }
  loop_.CtrlBreak();
  if (!fitted_ || too_small_) return;
  // Below the picture where the terminal has room, else over its last row until the hint ends.
  // The cursor and the colours are saved and restored around it (DECSC, DECRC), so that what
  // the encoder knows of the terminal stays true.
  hint_over_picture_ = top_ + kRows >= size_.rows;
  const int row = hint_over_picture_ ? top_ + kRows : top_ + kRows + 1;
  const int column = (size_.columns - kColumns) / 2 + 1;
  if (!session_.Write("\x1b"
                      "7\x1b[0m\x1b[" +
                      std::to_string(row) + ";" + std::to_string(column) + "H\x1b[2K" + kQuitHint +
                      "\x1b"
                      "8")) {
    loop_.Stop(kExitHangup);
  }
  hint_until_us_ = now + kQuitHintUs;
}

void TerminalHost::EndHint(int64_t now_us) {
  if (hint_until_us_ == 0 || now_us < hint_until_us_) return;
  hint_until_us_ = 0;
  if (hint_over_picture_) {
    // The picture's last row, written whole again.
    encoder_.Forget();
    loop_.ShowNewest();
  } else {
    session_.Write(
        "\x1b"
        "7\x1b[0m\x1b[" +
        std::to_string(top_ + kRows + 1) +
        ";1H\x1b[2K\x1b"
        "8");
    // The status line shares that row with the hint, and comes back after it.
    if (!status_.empty()) WriteStatus();
  }
}

void TerminalHost::Present(const pc::Machine* machine, uint64_t frame_counter, const LineSet&) {
  if (machine == nullptr) return;
  Show(CapturePicture(*machine, frame_counter));
  last_show_us_ = MonotonicNowUs();
}

void TerminalHost::ShowStatus(const std::string& line) {
  status_ = common::VisibleText(line);
  WriteStatus();
}

void TerminalHost::WriteStatus() {
  if (!fitted_) return;
  std::string out;
  const bool room = !too_small_ && top_ + kRows < size_.rows;
  if (room) {
    std::string line = status_;
    if (line.size() > static_cast<size_t>(size_.columns)) {
      line.resize(static_cast<size_t>(size_.columns));
    }
    out =
        "\x1b"
        "7\x1b[0m\x1b[" +
        std::to_string(top_ + kRows + 1) + ";1H\x1b[2K" + line +
        "\x1b"
        "8";
  }
  if (!room || status_in_title_) {
    out += "\x1b]2;" + (status_.empty() || room ? std::string("emag") : status_) + "\x07";
    status_in_title_ = !room && !status_.empty();
  }
  if (!session_.Write(out)) loop_.Stop(kExitHangup);
}

bool TerminalHost::Show(const Picture& picture) {
  std::string out;
  const bool refit = !fitted_;
  if (!fitted_) {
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
  if (!out.empty() && !session_.Write(out)) loop_.Stop(kExitHangup);
  if (refit && !status_.empty()) WriteStatus();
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
    host.loop().WatchIssue(options.live);
    std::unique_ptr<pc::Machine> running;
    const int program_status = RunRestarting(host.loop(), config, program, running);
    pc::Machine& machine = *running;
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
