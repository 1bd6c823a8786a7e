#include "src/common/signals.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

namespace emag::common {
namespace {

volatile sig_atomic_t g_theirs = 0;
extern "C" void TheirHandler(int) {
  g_theirs = g_theirs + 1;
}

void SetAction(int number, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  sigemptyset(&action.sa_mask);
  sigaction(number, &action, nullptr);
}

void (*ActionOf(int number))(int) {
  struct sigaction action {};
  sigaction(number, nullptr, &action);
  return action.sa_handler;
}

// What a scope's handler takes the place of, and what it leaves as it found: an ignored signal
// (nohup's SIGHUP) stays ignored, someone else's handler stays theirs where only the default
// may be taken, and every action comes back on the way out.
TEST(SignalHandlers, TakeOnlyWhatTheyMayAndPutBackWhatTheyFound) {
  struct Case {
    const char* what;
    void (*before)(int);
    SignalHandlers::Take take;
    bool handled;
  };
  const Case cases[] = {
      {"the default, unless ignored", SIG_DFL, SignalHandlers::Take::kUnlessIgnored, true},
      {"the default, only the default", SIG_DFL, SignalHandlers::Take::kOnlyDefault, true},
      {"ignored, unless ignored", SIG_IGN, SignalHandlers::Take::kUnlessIgnored, false},
      {"ignored, only the default", SIG_IGN, SignalHandlers::Take::kOnlyDefault, false},
      {"a handler, unless ignored", TheirHandler, SignalHandlers::Take::kUnlessIgnored, true},
      {"a handler, only the default", TheirHandler, SignalHandlers::Take::kOnlyDefault, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    SetAction(SIGUSR1, c.before);
    ForgetNotedSignals();
    g_theirs = 0;
    {
      SignalHandlers handlers({SIGUSR1}, NoteSignal, c.take);
      EXPECT_EQ(handlers.Handles(SIGUSR1), c.handled);
      if (c.before == SIG_DFL) {
        // Raised, the default would end the test.
        EXPECT_EQ(ActionOf(SIGUSR1), NoteSignal);
      } else {
        raise(SIGUSR1);
        EXPECT_EQ(SignalNoted(SIGUSR1), c.handled);
        EXPECT_EQ(g_theirs, c.before == TheirHandler && !c.handled ? 1 : 0);
      }
    }
    EXPECT_EQ(ActionOf(SIGUSR1), c.before);
  }
  SetAction(SIGUSR1, SIG_DFL);
}

TEST(SignalHandlers, NestedScopesComeBackInTurnAndANotedSignalIsTakenOnce) {
  SetAction(SIGUSR2, TheirHandler);
  ForgetNotedSignals();
  {
    SignalHandlers outer({SIGUSR2}, NoteSignal, SignalHandlers::Take::kUnlessIgnored);
    {
      SignalHandlers inner({SIGUSR2}, SIG_IGN, SignalHandlers::Take::kUnlessIgnored);
      raise(SIGUSR2);
      EXPECT_FALSE(SignalNoted(SIGUSR2));
      inner.Restore();
      inner.Restore();  // twice changes nothing
      EXPECT_EQ(ActionOf(SIGUSR2), NoteSignal);
    }
    raise(SIGUSR2);
    EXPECT_TRUE(SignalNoted(SIGUSR2));
    EXPECT_TRUE(TakeNotedSignal(SIGUSR2));
    EXPECT_FALSE(TakeNotedSignal(SIGUSR2));
  }
  EXPECT_EQ(ActionOf(SIGUSR2), TheirHandler);
  SetAction(SIGUSR2, SIG_DFL);
}

// RaiseAsBefore gives the signal to the action found (theirs here, where a SIGTSTP's default
// would stop the process), then takes the signal again.
TEST(SignalHandlers, RaiseAsBeforeGivesTheSignalToTheOldActionOnce) {
  SetAction(SIGUSR1, TheirHandler);
  g_theirs = 0;
  ForgetNotedSignals();
  {
    SignalHandlers handlers({SIGUSR1}, NoteSignal, SignalHandlers::Take::kUnlessIgnored);
    handlers.RaiseAsBefore(SIGUSR1);
    EXPECT_EQ(g_theirs, 1);
    EXPECT_FALSE(SignalNoted(SIGUSR1));
    raise(SIGUSR1);
    EXPECT_TRUE(SignalNoted(SIGUSR1));
    EXPECT_EQ(g_theirs, 1);
  }
  SetAction(SIGUSR1, SIG_DFL);
}

extern "C" void CleanUpAndDie(int number) {
  RaiseWithOldAction(number);
}

// A handler that ends the process as the old action would: the parent sees it die of the
// signal, not exit.
TEST(SignalHandlers, RaiseWithOldActionEndsTheProcessOfTheSignal) {
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    SetAction(SIGTERM, SIG_DFL);
    SignalHandlers handlers({SIGTERM}, CleanUpAndDie, SignalHandlers::Take::kOnlyDefault);
    raise(SIGTERM);
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFSIGNALED(status));
  EXPECT_EQ(WIFSIGNALED(status) ? WTERMSIG(status) : 0, SIGTERM);
}

}  // namespace
}  // namespace emag::common
