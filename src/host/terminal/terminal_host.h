// The terminal host: emag in the terminal it is started in, in real time.
//
// The machine calls the host at every frame boundary. There the host reads the keys typed
// (waiting on the terminal's input until the wall clock reaches the frame's deadline, so a
// program that polls costs no CPU), hands them over, and writes what changed in the newest
// finished frame's picture, in one write; a frame that changed nothing writes nothing.
#pragma once

#include <functional>

#include "src/host/common/run_loop.h"
#include "src/host/terminal/encoder.h"
#include "src/pc/config.h"
#include "src/pc/machine.h"

namespace emag::host::terminal {

struct TerminalOptions {
  Charset charset = Charset::kUtf8;
  // An issue an editor changes: the run starts over on each rebuild, where it was, and the
  // rebuild's status shows on the line below the picture (or in the title without room).
  LiveIssue* live = nullptr;
};

// Whether standard input and output are both a terminal.
bool StandardStreamsAreTerminal();

// Runs `program` on a machine made from `config` in the terminal and returns emag's exit
// status: the program's own when it ends by itself (its final screen then stays in the
// terminal's normal screen, as the headless host writes it), 0 after Ctrl+Q, 128 + the
// signal's number after SIGINT, SIGTERM or SIGHUP (or 129 when the terminal's input ends),
// and 1 when standard input or output is no terminal (after a line on standard error).
int RunTerminal(const pc::MachineConfig& config, const std::function<void(pc::Machine&)>& program,
                const TerminalOptions& options);

}  // namespace emag::host::terminal
