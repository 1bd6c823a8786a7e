// emag's whole run from its command line, with the program and the streams passed in, so that
// tests run it in-process exactly as the executable does.
#pragma once

#include <functional>
#include <iosfwd>
#include <string>
#include <vector>

#include "src/driver/frame.h"
#include "src/driver/shown.h"
#include "src/pc/machine.h"

namespace emag::app {

// Parses `arguments` (without the program name), then runs `program` under the host they ask
// for and returns emag's exit status. Usage errors go to `err` as one line, with status 2.
// `out` takes the program's standard output, --help, --version and the final screen;
// `out_is_terminal` gives the final screen its colours.
// `program` gets the frame: the design's own, or what the frame file makes
// of it, and the observer to tell what it shows (the host follows it).
using ProgramEntry =
    std::function<void(pc::Machine&, const driver::Frame&, driver::ShownObserver&)>;
int RunCommandLine(const std::vector<std::string>& arguments, const ProgramEntry& program,
                   std::ostream& out, std::ostream& err, bool out_is_terminal);
// The same for a program that takes no frame.
int RunCommandLine(const std::vector<std::string>& arguments,
                   const std::function<void(pc::Machine&)>& program, std::ostream& out,
                   std::ostream& err, bool out_is_terminal);

}  // namespace emag::app
