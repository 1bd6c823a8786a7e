#include "src/host/terminal/session.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "src/common/file_write.h"
#include "src/common/signals.h"

// unibilium's header declares its functions without C linkage of its own.
extern "C" {
#include <unibilium.h>
}

namespace emag::host::terminal {

namespace {

// What a signal handler may touch: the saved mode and the bytes that undo the screen set-up,
// prepared before any handler is installed.
struct termios g_saved_mode;
bool g_have_saved_mode = false;
char g_restore_bytes[128];
size_t g_restore_size = 0;
struct termios g_raw_mode;

// Async-signal-safe: write and tcsetattr only.
void RestoreNow() {
  common::WriteAll(STDOUT_FILENO, g_restore_bytes, g_restore_size);
  if (g_have_saved_mode) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_mode);
}

// A signal that would kill the process outright leaves the terminal usable first.
extern "C" void OnFatalSignal(int number) {
  RestoreNow();
  common::RaiseWithOldAction(number);
}

using Take = common::SignalHandlers::Take;

std::string TerminfoString(enum unibi_string which) {
  unibi_term* entry = unibi_from_env();
  if (entry == nullptr) return {};
  const char* value = unibi_get_str(entry, which);
  // Strings with parameters or delays would need terminfo's interpreter; the screen switches
  // have none on any terminal worth having.
  std::string text =
      value != nullptr && std::strchr(value, '%') == nullptr && std::strstr(value, "$<") == nullptr
          ? value
          : "";
  unibi_destroy(entry);
  return text;
}

}  // namespace

bool TerminalSession::Open(const Setup& setup, std::string& error) {
  if (isatty(STDIN_FILENO) != 1 || isatty(STDOUT_FILENO) != 1) {
    error = "standard input and output must be a terminal";
    return false;
  }
  if (tcgetattr(STDIN_FILENO, &g_saved_mode) != 0) {
    error = std::string("cannot read the terminal's mode: ") + std::strerror(errno);
    return false;
  }
  g_have_saved_mode = true;
  common::ForgetNotedSignals();

  std::string enter;
  std::string leave = "\x1b[0m";
  if (setup.ice_colours) {
    enter += "\x1b[?33h";
    leave += "\x1b[?33l";
  }
  leave += "\x1b[?25h";
  if (setup.alternate_screen) {
    const std::string smcup = TerminfoString(unibi_enter_ca_mode);
    const std::string rmcup = TerminfoString(unibi_exit_ca_mode);
    if (!smcup.empty() && !rmcup.empty()) {
      enter = smcup + enter;
      leave += rmcup;
      alternate_screen_ = true;
    }
  }
  enter += "\x1b[?25l";
  enter_ = enter;
  if (leave.size() > sizeof g_restore_bytes) leave.resize(sizeof g_restore_bytes);
  std::memcpy(g_restore_bytes, leave.data(), leave.size());
  g_restore_size = leave.size();

  // Each only noted, for the host to act on (no SA_RESTART: it ends the wait for input at
  // once); one ignored on purpose (nohup's SIGHUP) stays ignored.
  signals_.emplace(std::initializer_list<int>{SIGINT, SIGTERM, SIGHUP, SIGWINCH, SIGTSTP, SIGCONT},
                   common::NoteSignal, Take::kUnlessIgnored);
  fatal_signals_.emplace(
      std::initializer_list<int>{SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT}, OnFatalSignal,
      Take::kUnlessIgnored);
  // A write to a connection that dropped fails instead of killing emag; SIGHUP says the rest.
  no_pipe_signal_.emplace(std::initializer_list<int>{SIGPIPE}, SIG_IGN, Take::kOnlyDefault);

  struct termios raw = g_saved_mode;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  g_raw_mode = raw;
  open_ = true;
  Enter();
  return true;
}

void TerminalSession::Enter() {
  tcsetattr(STDIN_FILENO, TCSANOW, &g_raw_mode);
  Write(enter_);
}

bool TerminalSession::TakeContinued() {
  if (!open_) return false;
  if (common::TakeNotedSignal(SIGTSTP) && signals_->Handles(SIGTSTP)) {
    // The terminal goes back to the shell as it was, and the process stops here until fg.
    RestoreNow();
    signals_->RaiseAsBefore(SIGTSTP);
    common::TakeNotedSignal(SIGCONT);
    Enter();
    return true;
  }
  // Stopped by a signal that cannot be caught: the shell may have set the terminal its own way.
  if (common::TakeNotedSignal(SIGCONT)) {
    Enter();
    return true;
  }
  return false;
}

void TerminalSession::Restore() {
  if (!open_) return;
  open_ = false;
  RestoreNow();
  g_have_saved_mode = false;
  g_restore_size = 0;
  no_pipe_signal_.reset();
  fatal_signals_.reset();
  signals_.reset();
}

bool TerminalSession::Write(const std::string& bytes) {
  return common::WriteAll(STDOUT_FILENO, bytes.data(), bytes.size()) == 0;
}

int TerminalSession::Read(char* buffer, size_t size, int timeout_ms) {
  struct pollfd fd {};
  fd.fd = STDIN_FILENO;
  fd.events = POLLIN;
  const int ready = poll(&fd, 1, timeout_ms);
  if (ready <= 0) return 0;  // the time ran out, or a signal came
  if (fd.revents & POLLIN) {
    const ssize_t n = read(STDIN_FILENO, buffer, size);
    if (n > 0) return static_cast<int>(n);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return 0;
    return -1;
  }
  return (fd.revents & (POLLHUP | POLLERR | POLLNVAL)) ? -1 : 0;
}

TerminalSize TerminalSession::Size() const {
  struct winsize size {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) != 0) return {};
  return {size.ws_row, size.ws_col};
}

bool TerminalSession::TakeResize() {
  return common::TakeNotedSignal(SIGWINCH);
}

std::optional<int> TerminalSession::SignalStatus() const {
  for (int number : {SIGINT, SIGTERM, SIGHUP}) {
    if (common::SignalNoted(number)) return 128 + number;
  }
  return std::nullopt;
}

}  // namespace emag::host::terminal
