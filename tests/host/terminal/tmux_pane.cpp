/*
 * Runs a command inside a private tmux server and lets a test read the pane from outside. The
 * constructor writes a wrapper script and a tmux configuration into the test's directory, then
 * starts a detached session. Later calls go through one helper that spawns the tmux client and
 * collects its output. What the screen can't show (process id, exit status, terminal modes) comes
 * back through files the wrapper writes in that directory, so a reader may find them absent and
 * has to poll.
 */
#include "tests/host/terminal/tmux_pane.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace emag::host::terminal::testing {

namespace {

// Runs `arguments` (found on PATH) and returns its standard output; throws when it fails.
std::string RunProgram(const std::vector<std::string>& arguments, bool must_succeed = true) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, pipe_fds[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, pipe_fds[0]);
  // The actions run in the order they were added, so the child copies the pipe to its standard
  // output first and then drops both original descriptors.
  posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
  std::vector<char*> argv;
  for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  // The parent's copy of the write end has to go before the loop below, or read would never report
  // the end of the output.
  close(pipe_fds[1]);
  std::string output;
  if (spawned == 0) {
    char buffer[4096];
    for (ssize_t n; (n = read(pipe_fds[0], buffer, sizeof buffer)) > 0;) {
      output.append(buffer, static_cast<size_t>(n));
    }
  }
  close(pipe_fds[0]);
  int status = -1;
  // Waiting comes after the output is drained: a child that fills the pipe blocks until someone
  // reads, and would never exit.
  if (spawned == 0) waitpid(pid, &status, 0);
  if (must_succeed && (spawned != 0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0)) {
    throw std::runtime_error("failed: " + arguments.front() + " " + arguments.at(1) + " " +
                             (arguments.size() > 3 ? arguments[3] : ""));
  }
  return output;
}

// Gives nullopt when the file can't be opened, but an empty string when it exists with nothing in
// it yet.
std::optional<std::string> ReadFile(const std::string& path) {
  std::ifstream file(path);
  if (!file) return std::nullopt;
  std::ostringstream content;
  content << file.rdbuf();
  return content.str();
}

// The inner shell writes its own pid and then execs the command, which keeps that pid. The exit
// status is written under another name and renamed, so a reader never sees half of it. The mode
// after the command is saved before that, so it is complete once the status is there; the word
// "after" is printed later and may not be on the screen yet.
constexpr char kWrapper[] = R"sh(#!/bin/sh
# Runs "$@" in the pane: the terminal's mode before and after it, its pid and exit status.
cd "$(dirname "$0")"
stty -g > mode.before
sh -c 'echo $$ > command.pid; exec "$@"' sh "$@"
status=$?
stty -g > mode.after
echo $status > status.part
mv status.part status
printf after
exec sleep 3600
)sh";

}  // namespace

std::string CommandOutput(const std::vector<std::string>& arguments) {
  return RunProgram(arguments, false);
}

TmuxPane::TmuxPane(const emag::testing::TempDir& dir, int columns, int rows,
                   const std::vector<std::string>& command, const std::vector<std::string>& env)
    : socket_((dir / "tmux.socket").string()), dir_(dir.str()) {
  {
    // The block ends before tmux starts, which closes both files and so flushes them to disk.
    std::ofstream wrapper(dir / "wrapper.sh");
    wrapper << kWrapper;
    std::ofstream config(dir / "tmux.conf");
    config << "set -g default-terminal tmux-256color\n"
              "set -g history-limit 1000\n";
  }
  std::vector<std::string> arguments = {"tmux",
                                        "-S",
                                        socket_,
                                        "-f",
                                        (dir / "tmux.conf").string(),
                                        "new-session",
                                        "-d",
                                        "-x",
                                        std::to_string(columns),
                                        "-y",
                                        std::to_string(rows)};
  for (const std::string& variable : env) {
    arguments.push_back("-e");
    arguments.push_back(variable);
  }
  arguments.push_back("sh");
  arguments.push_back((dir / "wrapper.sh").string());
  arguments.insert(arguments.end(), command.begin(), command.end());
  // A manual window size, so that the pane keeps the size a test gives it. (Given in the
  // configuration file, it stops this tmux's server before it starts.)
  for (const char* word : {";", "set", "-g", "window-size", "manual"}) arguments.push_back(word);
  RunProgram(arguments);
}

TmuxPane::~TmuxPane() {
  // A failing exit is ignored, as when the server has already gone, since an exception leaving a
  // destructor ends the test program.
  RunProgram({"tmux", "-S", socket_, "kill-server"}, false);
}

std::string TmuxPane::Tmux(const std::vector<std::string>& arguments) const {
  std::vector<std::string> full = {"tmux", "-S", socket_};
  full.insert(full.end(), arguments.begin(), arguments.end());
  return RunProgram(full);
}

std::string TmuxPane::Capture(bool escapes, bool history) const {
  std::vector<std::string> arguments = {"capture-pane", "-p"};
  if (escapes) arguments.push_back("-e");
  if (history) {
    // A start line of "-" means the beginning of the history, which the configuration caps at 1000
    // lines.
    arguments.push_back("-S");
    arguments.push_back("-");
  }
  return Tmux(arguments);
}

std::vector<std::string> TmuxPane::Rows() const {
  std::vector<std::string> rows;
  std::istringstream in(Capture());
  // Empty rows in the middle are kept: "a\n\nb\n" gives "a", "" and "b", with no extra row after
  // the last line feed.
  for (std::string line; std::getline(in, line);) rows.push_back(line);
  return rows;
}

void TmuxPane::SendKeys(const std::vector<std::string>& keys) const {
  std::vector<std::string> arguments = {"send-keys"};
  arguments.insert(arguments.end(), keys.begin(), keys.end());
  Tmux(arguments);
}

void TmuxPane::Resize(int columns, int rows) const {
  Tmux({"resize-window", "-x", std::to_string(columns), "-y", std::to_string(rows)});
}

std::string TmuxPane::Format(const std::string& format) const {
  // tmux ends the value with a line feed; without it a flag compares equal to plain "1".
  std::string value = Tmux({"display-message", "-p", format});
  while (!value.empty() && value.back() == '\n') value.pop_back();
  return value;
}

bool TmuxPane::WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  // The condition is tested before the clock, so it is tried at least once even with a zero
  // timeout.
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return true;
}

std::optional<int> TmuxPane::CommandPid() const {
  const auto text = ReadFile(dir_ + "/command.pid");
  // This file is written in place, so it may be caught empty or partway; the closing line feed
  // shows that the number is whole.
  if (!text || text->empty() || text->back() != '\n') return std::nullopt;
  return std::stoi(*text);
}

std::optional<int> TmuxPane::ExitStatus() const {
  const auto text = ReadFile(dir_ + "/status");
  if (!text || text->empty()) return std::nullopt;
  return std::stoi(*text);
}

std::string TmuxPane::ModeBefore() const {
  // Empty until the wrapper has written the file, so two modes that are both missing compare
  // equal.
  return ReadFile(dir_ + "/mode.before").value_or("");
}

std::string TmuxPane::ModeAfter() const {
  // Wait for ExitStatus first; the wrapper saves this mode before it publishes the status.
  return ReadFile(dir_ + "/mode.after").value_or("");
}

}  // namespace emag::host::terminal::testing
