// Signal handlers for a scope, installed with care for what was there before: the old actions
// are saved and put back on the way out, a signal ignored on purpose (nohup's SIGHUP) stays
// ignored, the signals are blocked while the actions change, and a handler may end the process
// as the old action would have. Handlers touch only `volatile sig_atomic_t` and lock-free
// atomics and call only async-signal-safe functions.
#pragma once

#include <signal.h>

#include <cstddef>
#include <initializer_list>

namespace emag::common {

class SignalHandlers {
 public:
  // Which actions the handler takes the place of.
  enum class Take {
    kUnlessIgnored,  // any action but "ignore"
    kOnlyDefault,    // only the default: a handler of someone else's stays theirs
  };
  static constexpr size_t kMaxSignals = 16;

  // Installs `handler` for each of `numbers` (at most kMaxSignals) that `take` allows, without
  // SA_RESTART, so that a signal ends a wait (poll, read) at once.
  SignalHandlers(std::initializer_list<int> numbers, void (*handler)(int), Take take);
  ~SignalHandlers() { Restore(); }
  SignalHandlers(const SignalHandlers&) = delete;
  SignalHandlers& operator=(const SignalHandlers&) = delete;

  // Puts back the actions found, last installed first. Safe to call more than once.
  void Restore();
  // Whether the handler is installed for `number`.
  bool Handles(int number) const;
  // Outside a handler: raises `number` with the action it had before (a SIGTSTP's default
  // stops the process here, until SIGCONT), then installs the handler again.
  void RaiseAsBefore(int number);

 private:
  struct Saved {
    int number = 0;
    struct sigaction old {};
    struct sigaction before {};  // what RaiseWithOldAction used before this scope
  };
  void (*handler_)(int);
  Saved saved_[kMaxSignals];
  size_t count_ = 0;
};

// A handler that only notes that the signal came, for the program to read when it can.
extern "C" void NoteSignal(int number);
// Whether `number` was noted since it was last taken or forgotten.
bool SignalNoted(int number);
// Whether `number` was noted since the last call that took it; takes it.
bool TakeNotedSignal(int number);
// Forgets every signal noted.
void ForgetNotedSignals();

// From a handler: puts back the action the signal had before the handler was installed and
// raises it again, so that when the handler returns the process ends (or dumps core) as it
// would have without it.
void RaiseWithOldAction(int number);

// Blocks `numbers` for a scope (the handlers never see what the scope changes half done).
class SignalsBlocked {
 public:
  explicit SignalsBlocked(std::initializer_list<int> numbers);
  ~SignalsBlocked();
  SignalsBlocked(const SignalsBlocked&) = delete;
  SignalsBlocked& operator=(const SignalsBlocked&) = delete;

 private:
  sigset_t old_mask_;
};

}  // namespace emag::common
