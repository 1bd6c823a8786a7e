#include "src/host/terminal/session.h"

#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "src/common/file_write.h"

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
volatile std::sig_atomic_t g_stop_signal = 0;
volatile std::sig_atomic_t g_resized = 0;

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr int kFatalSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGQUIT};

// Async-signal-safe: write and tcsetattr only.
void RestoreNow() {
  common::WriteAll(STDOUT_FILENO, g_restore_bytes, g_restore_size);
  if (g_have_saved_mode) tcsetattr(STDIN_FILENO, TCSANOW, &g_saved_mode);
}

extern "C" void OnStopSignal(int number) {
  g_stop_signal = number;
}

extern "C" void OnResize(int) {
  g_resized = 1;
}

extern "C" void OnFatalSignal(int number) {
  RestoreNow();
  std::signal(number, SIG_DFL);
  std::raise(number);
}

void Install(int number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  // No SA_RESTART: a signal ends the wait for input at once.
  action.sa_flags = 0;
  sigaction(number, &action, nullptr);
}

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
  g_stop_signal = 0;
  g_resized = 0;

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
  if (leave.size() > sizeof g_restore_bytes) leave.resize(sizeof g_restore_bytes);
  std::memcpy(g_restore_bytes, leave.data(), leave.size());
  g_restore_size = leave.size();

  for (int number : kStopSignals) Install(number, OnStopSignal);
  for (int number : kFatalSignals) Install(number, OnFatalSignal);
  Install(SIGWINCH, OnResize);
  // A write to a connection that dropped fails instead of killing emag; SIGHUP says the rest.
  std::signal(SIGPIPE, SIG_IGN);

  struct termios raw = g_saved_mode;
  raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON);
  raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | ISIG | IEXTEN);
  raw.c_cflag |= CS8;
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  tcsetattr(STDIN_FILENO, TCSANOW, &raw);
  open_ = true;
  Write(enter);
  return true;
}

void TerminalSession::Restore() {
  if (!open_) return;
  open_ = false;
  RestoreNow();
  g_have_saved_mode = false;
  g_restore_size = 0;
  for (int number : kStopSignals) std::signal(number, SIG_DFL);
  for (int number : kFatalSignals) std::signal(number, SIG_DFL);
  std::signal(SIGWINCH, SIG_DFL);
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
  if (!g_resized) return false;
  g_resized = 0;
  return true;
}

std::optional<int> TerminalSession::SignalStatus() const {
  if (g_stop_signal == 0) return std::nullopt;
  return 128 + g_stop_signal;
}

}  // namespace emag::host::terminal
