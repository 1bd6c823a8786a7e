// The emag command line. The program itself reads none; emag reads it before the program
// starts, to pick the host, the machine's start-up state and the host's options.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "src/host/headless/headless_host.h"
#include "src/host/sdl/window_host.h"
#include "src/pc/config.h"

namespace emag::app {

struct CommandLine {
  enum class Action { kRun, kHelp, kVersion };
  Action action = Action::kRun;
  bool headless = false;
  pc::MachineConfig machine;
  host::headless::HeadlessOptions headless_options;
  host::sdl::WindowOptions window_options;
};

struct ParsedCommandLine {
  CommandLine command_line;
  // Set for a usage error: one line that names the bad option, value or script word.
  std::optional<std::string> error;
};

// `arguments` without the program name. Files named by --script and --screen are read here, so
// that every problem shows before the run.
ParsedCommandLine ParseCommandLine(const std::vector<std::string>& arguments);

std::string UsageText();

}  // namespace emag::app
