// The emag command line. The program itself reads none; emag reads it before the program
// starts, to pick the host, the machine's start-up state and the host's options.
//
// The options are one table (OptionTable()): each row has the option's name, its argument, its
// help line and the handler that applies it. Parsing and --help both come from the table, so
// an option is added by adding its row.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/host/headless/headless_host.h"
#include "src/host/sdl/window_host.h"
#include "src/host/terminal/terminal_host.h"
#include "src/pc/config.h"

namespace emag::app {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion };
  Action action = Action::kRun;
  bool headless = false;
  bool terminal = false;
  // Started by a file manager (the desktop entry): a problem opening the issue shows in the
  // window, where it can be seen, and a pack's issues there to choose from.
  bool from_desktop = false;
  // --watch: the issue is built from the manifest PATH names, and anew at each change.
  bool watch = false;
  pc::MachineConfig machine;
  // Whether the command line named the issue (a directory or an archive, in
  // machine.data_dir); without one emag may open the installed sample issue.
  bool data_dir_given = false;
  // The issue's folder in a pack of several, the argument after the path ("" for none).
  std::string issue_folder;
  host::headless::HeadlessOptions headless_options;
  host::sdl::WindowOptions window_options;
  host::terminal::TerminalOptions terminal_options;
  // --record FILE and --record-scale N; --aspect gives the recording's picture shape too.
  std::optional<std::filesystem::path> record;
  int record_scale = 1;
};

struct ParsedCommandLine {
  CommandLine command_line;
  // Set for a usage error: one line that names the bad option, value or script word.
  std::optional<std::string> error;
};

// What the handlers fill in while the command line is read.
struct ParseState {
  CommandLine& command_line;
  bool script_given = false;  // --keys or --script, which exclude each other
  int bare_arguments = 0;     // PATH, then ISSUE
};

// Applies an option's value ("" for an option without an argument). Returns nullopt when the
// value is fine, else a usage error: one line naming the option or the value, or "" for the
// usual `bad value "V" for --NAME`. A handler that sets an action other than kRun ends the
// parsing (--help, --version).
using OptionHandler = std::optional<std::string> (*)(const std::string& value, ParseState& state);

// Where an option's help line goes in --help.
enum class HelpSection { kGeneral, kHeadless, kWindow, kTerminal, kMachine };

struct Option {
  // "--data-dir". An empty name makes the row take the bare (non-option) arguments, one at a
  // time; without such a row a bare argument is a usage error.
  std::string_view name;
  // "DIR": shown in --help; empty when the option takes no value. A value comes as the next
  // argument or after "=" ("--out=DIR").
  std::string_view argument;
  std::string_view help;  // one line, without a full stop
  HelpSection section;
  OptionHandler handler;
  bool headless_only = false;        // a usage error unless --headless is given too
  std::string_view short_name = {};  // "-h": the same option under a short name
};

// Every option, in the order --help lists them.
const std::vector<Option>& OptionTable();

// `arguments` without the program name. Files named by --script and --screen are read here, so
// that every problem shows before the run.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

std::string UsageText();

}  // namespace emag::app
