// A tmux pane of a private tmux server for whole runs of emag in a terminal.
//
// Each pane has its own server on a socket in the test's scratch directory (never the user's
// server), killed with everything in it when the pane goes. The command runs under a small
// wrapper that saves the terminal's mode before and after it, writes its process id and, when
// it ends, its exit status to files, prints "after" in the default colours and then waits, so
// the pane and its screen stay for the test to read. Tests wait for the exact state they
// assert by polling the pane until it shows it or a generous timeout passes.
#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace emag::host::terminal::testing {

// Runs `arguments` (the program found on PATH or by its path) and returns its standard output,
// whatever its exit status.
std::string CommandOutput(const std::vector<std::string>& arguments);

class TmuxPane {
 public:
  // Starts `command` in a pane of `columns` x `rows` with TERM=tmux-256color and the extra
  // environment `env` ("NAME=VALUE").
  TmuxPane(const emag::testing::TempDir& dir, int columns, int rows,
           const std::vector<std::string>& command, const std::vector<std::string>& env);
  ~TmuxPane();
  TmuxPane(const TmuxPane&) = delete;
  TmuxPane& operator=(const TmuxPane&) = delete;

  // The visible rows, trailing blanks dropped (capture-pane -p); with `escapes` the colour
  // codes too (-e). With `history` the lines scrolled off the top come first.
  std::string Capture(bool escapes = false, bool history = false) const;
  std::vector<std::string> Rows() const;
  // tmux key names: "Escape", "Enter", "Space", "C-q", "PageDown".
  void SendKeys(const std::vector<std::string>& keys) const;
  void Resize(int columns, int rows) const;
  // A tmux format of the pane: "#{cursor_flag}", "#{alternate_on}".
  std::string Format(const std::string& format) const;

  // Polls `done` every 20 ms until it holds or `timeout` has passed; whether it held.
  static bool WaitFor(const std::function<bool()>& done,
                      std::chrono::milliseconds timeout = std::chrono::seconds(30));

  // The wrapped command's process id and exit status, once they are there.
  std::optional<int> CommandPid() const;
  std::optional<int> ExitStatus() const;
  // The terminal's mode (stty -g) before the command and after it.
  std::string ModeBefore() const;
  std::string ModeAfter() const;

 private:
  std::string Tmux(const std::vector<std::string>& arguments) const;

  std::string socket_;
  std::string dir_;
};

}  // namespace emag::host::terminal::testing
