/*
 * Installs signal handlers as a stack of scopes and keeps two tables indexed by signal number:
 * whether a signal was noted, and which action lay beneath its innermost handler. A SignalHandlers
 * scope updates the second table as it installs and rolls it back in Restore, with the signals
 * blocked both times, so that RaiseWithOldAction can read it from inside a handler. The noting
 * functions are separate from this and share only the range check.
 */
#include "src/common/signals.h"

namespace emag::common {

namespace {

// Signal numbers go up to SIGRTMAX, below 65 on every system emag runs on.
constexpr int kMaxNumber = 65;

volatile sig_atomic_t g_noted[kMaxNumber];

// The action each signal had before its innermost handler, for RaiseWithOldAction: written only
// while the signal is blocked, read by its handler.
struct sigaction g_before[kMaxNumber];

// Guards the table indexes: 1 to 64 pass, 0 and negative numbers do not.
bool Valid(int number) {
  return number > 0 && number < kMaxNumber;
}

// sa_handler may share storage with sa_sigaction, so it means something only when SA_SIGINFO is
// clear.
bool Ignored(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_IGN;
}

bool Default(const struct sigaction& action) {
  return (action.sa_flags & SA_SIGINFO) == 0 && action.sa_handler == SIG_DFL;
}

}  // namespace

SignalsBlocked::SignalsBlocked(std::initializer_list<int> numbers) {
  sigset_t set;
  sigemptyset(&set);
  for (int number : numbers) sigaddset(&set, number);
  sigprocmask(SIG_BLOCK, &set, &old_mask_);
}

SignalsBlocked::~SignalsBlocked() {
  // Puts back the whole earlier mask instead of unblocking the numbers, so a signal that an outer
  // scope blocked stays blocked.
  sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
}

SignalHandlers::SignalHandlers(std::initializer_list<int> numbers, void (*handler)(int), Take take)
    : handler_(handler) {
  sigset_t set;
  sigemptyset(&set);
  for (int number : numbers) sigaddset(&set, number);
  sigset_t old_mask;
  sigprocmask(SIG_BLOCK, &set, &old_mask);
  for (int number : numbers) {
    if (!Valid(number) || count_ == kMaxSignals) continue;
    struct sigaction old {};
    // Only asks for the present action, so that one which must stay is never replaced, even
    // briefly.
    if (sigaction(number, nullptr, &old) != 0) continue;
    if (Ignored(old) || (take == Take::kOnlyDefault && !Default(old))) continue;
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    if (sigaction(number, &action, nullptr) != 0) continue;
    saved_[count_].number = number;
    saved_[count_].old = old;
    // With two nested SIGINT scopes over the default, the inner one saves "default" here and the
    // table then names the outer handler; the inner Restore brings "default" back for the outer
    // handler's use.
    saved_[count_].before = g_before[number];
    ++count_;
    g_before[number] = old;
  }
  // A signal that came in meanwhile is delivered from here on, when handler and table already
  // agree.
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
}

void SignalHandlers::Restore() {
  if (count_ == 0) return;
  sigset_t set;
  sigemptyset(&set);
  for (size_t i = 0; i < count_; ++i) sigaddset(&set, saved_[i].number);
  sigset_t old_mask;
  sigprocmask(SIG_BLOCK, &set, &old_mask);
  // Newest first, so that a number installed twice ends with the action found first. The count
  // reaches 0, which makes the destructor's call after an explicit Restore do nothing.
  while (count_ > 0) {
    const Saved& saved = saved_[--count_];
    sigaction(saved.number, &saved.old, nullptr);
    // An outer handler of the same signal finds its own old action again.
    g_before[saved.number] = saved.before;
  }
  sigprocmask(SIG_SETMASK, &old_mask, nullptr);
}

bool SignalHandlers::Handles(int number) const {
  for (size_t i = 0; i < count_; ++i) {
    if (saved_[i].number == number) return true;
  }
  return false;
}

void SignalHandlers::RaiseAsBefore(int number) {
  for (size_t i = 0; i < count_; ++i) {
    if (saved_[i].number != number) continue;
    sigaction(number, &saved_[i].old, nullptr);
    // Returns if the old action lets the process go on, as after a stop and SIGCONT; only then is
    // the handler put back.
    raise(number);
    struct sigaction action {};
    action.sa_handler = handler_;
    sigemptyset(&action.sa_mask);
    sigaction(number, &action, nullptr);
    return;
  }
  raise(number);
}

extern "C" void NoteSignal(int number) {
  if (!Valid(number)) return;
  g_noted[number] = 1;
}

bool SignalNoted(int number) {
  return Valid(number) && g_noted[number] != 0;
}

// A note is a flag, not a count: three SIGINTs before the call give true once, then false.
bool TakeNotedSignal(int number) {
  if (!Valid(number) || g_noted[number] == 0) return false;
  g_noted[number] = 0;
  return true;
}

void ForgetNotedSignals() {
  for (int number = 0; number < kMaxNumber; ++number) g_noted[number] = 0;
}

void RaiseWithOldAction(int number) {
  if (!Valid(number)) return;
  sigaction(number, &g_before[number], nullptr);
  // Inside its own handler the signal is blocked, so this one stays pending until the handler
  // returns and then meets the old action.
  raise(number);
}

}  // namespace emag::common
