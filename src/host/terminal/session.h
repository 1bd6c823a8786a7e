// The terminal emag runs in: its input mode, its screen, the signals that end a run, and the
// way back to how the terminal was on every way out.
//
// Open saves the terminal's mode and puts it in raw input (no echo, no line editing, Ctrl+C,
// Ctrl+Q and Ctrl+S as plain bytes), switches to the alternate screen where terminfo has one
// and hides the cursor. Restore undoes all of it: colours reset, cursor shown, alternate
// screen left, input mode as it was. It runs from the destructor, and also from a handler of
// the signals that would kill the process outright (SIGSEGV, SIGABRT and their kind), so that
// even a crash leaves a usable terminal. SIGINT, SIGTERM and SIGHUP are only noted, for the
// host to read at the next frame, and so are SIGWINCH (the size changed), SIGTSTP (give the
// terminal back and stop) and SIGCONT (take it again). The actions found are put back on the
// way out, and a signal ignored on purpose stays ignored.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "src/common/signals.h"

namespace emag::host::terminal {

struct TerminalSize {
  int rows = 0;
  int columns = 0;
};

class TerminalSession {
 public:
  struct Setup {
    bool alternate_screen = true;  // where terminfo names one
    // Ask a board's terminal to show the blink attribute as bright backgrounds (SyncTERM's
    // "iCE colour" mode, CSI ?33h).
    bool ice_colours = false;
  };

  TerminalSession() = default;
  ~TerminalSession() { Restore(); }
  TerminalSession(const TerminalSession&) = delete;
  TerminalSession& operator=(const TerminalSession&) = delete;

  // false, with a reason, when standard input or output is no terminal. One session at a time.
  bool Open(const Setup& setup, std::string& error);
  // Puts the terminal back as Open found it. Safe to call more than once.
  void Restore();
  bool alternate_screen() const { return alternate_screen_; }

  // Writes all of `bytes` to standard output; false once the terminal is gone.
  bool Write(const std::string& bytes);
  // Waits up to `timeout_ms` (0: no wait) for input and reads what is there into `buffer`:
  // the count, 0 for none, -1 when the terminal is gone (end of input: the line dropped).
  // A signal ends the wait early.
  int Read(char* buffer, size_t size, int timeout_ms);

  TerminalSize Size() const;
  // Whether the size changed since the last call.
  bool TakeResize();
  // The exit status that a SIGINT, SIGTERM or SIGHUP asks for (128 + its number).
  std::optional<int> SignalStatus() const;
  // After a SIGTSTP (Ctrl+Z of a shell, kill -TSTP): gives the terminal back as Open found it,
  // stops the process, and when it is continued takes the terminal again. After a SIGCONT
  // alone (a stop that could not be caught): takes the terminal again. Either way true: the
  // whole picture must be written anew.
  bool TakeContinued();

 private:
  // Raw input, the screen set up.
  void Enter();

  bool open_ = false;
  bool alternate_screen_ = false;
  std::string enter_;
  std::optional<common::SignalHandlers> signals_;
  std::optional<common::SignalHandlers> fatal_signals_;
  std::optional<common::SignalHandlers> no_pipe_signal_;
};

}  // namespace emag::host::terminal
