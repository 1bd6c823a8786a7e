// Temporary files that a SIGINT, SIGTERM or SIGHUP ending the process removes before it dies of
// the signal, so that an interrupted write leaves no hidden half-written file behind. Only a
// signal that would end the process as it is gets the handler: one ignored on purpose (nohup)
// stays ignored, and one a program handles itself (the window quits on SIGINT) stays its own.
// The handler is in place while any file is registered (src/common/signals.h installs it).
#pragma once

#include <signal.h>

#include <string>

#include "src/common/signals.h"

namespace emag::common {

// Blocks the cleanup signals for a scope, so that the handler never sees a file half made or
// half renamed, nor the list half changed. Register, forget, create, rename and remove the
// files while one is held.
class CleanupSignalsHeld {
 public:
  CleanupSignalsHeld() = default;
  CleanupSignalsHeld(const CleanupSignalsHeld&) = delete;
  CleanupSignalsHeld& operator=(const CleanupSignalsHeld&) = delete;

 private:
  SignalsBlocked blocked_{SIGINT, SIGTERM, SIGHUP};
};

// With the signals held: puts `path` on the list. The result goes to ForgetOnSignal; it is -1
// when the list is full or the path too long, in which case only a signal would leave that file.
int RemoveOnSignal(const std::string& path);
// With the signals held: takes a file off the list (its result from RemoveOnSignal).
void ForgetOnSignal(int slot);

}  // namespace emag::common
