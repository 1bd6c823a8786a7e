#include "src/common/signal_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>

namespace emag::common {

namespace {

// One slot a registered file: plain storage, since a handler may touch nothing else.
constexpr size_t kSlots = 8;
char g_paths[kSlots][PATH_MAX];
volatile sig_atomic_t g_armed[kSlots];
int g_registered = 0;

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr size_t kSignalCount = sizeof(kCleanupSignals) / sizeof(kCleanupSignals[0]);
struct sigaction g_old_actions[kSignalCount];
bool g_installed[kSignalCount];

extern "C" void RemoveFilesAndDie(int sig) {
  for (size_t i = 0; i < kSlots; ++i) {
    if (g_armed[i]) unlink(g_paths[i]);
  }
  // Die of the same signal, so that the parent sees what happened.
  signal(sig, SIG_DFL);
  raise(sig);
}

void InstallHandlers() {
  for (size_t i = 0; i < kSignalCount; ++i) {
    sigaction(kCleanupSignals[i], nullptr, &g_old_actions[i]);
    g_installed[i] =
        g_old_actions[i].sa_handler == SIG_DFL && (g_old_actions[i].sa_flags & SA_SIGINFO) == 0;
    if (!g_installed[i]) continue;
    struct sigaction action {};
    action.sa_handler = RemoveFilesAndDie;
    sigemptyset(&action.sa_mask);
    sigaction(kCleanupSignals[i], &action, nullptr);
  }
}

void RestoreHandlers() {
  for (size_t i = 0; i < kSignalCount; ++i) {
    if (g_installed[i]) sigaction(kCleanupSignals[i], &g_old_actions[i], nullptr);
  }
}

}  // namespace

CleanupSignalsHeld::CleanupSignalsHeld() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : kCleanupSignals) sigaddset(&set, sig);
  sigprocmask(SIG_BLOCK, &set, &old_mask_);
}

CleanupSignalsHeld::~CleanupSignalsHeld() {
  sigprocmask(SIG_SETMASK, &old_mask_, nullptr);
}

int RemoveOnSignal(const std::string& path) {
  if (g_registered++ == 0) InstallHandlers();
  if (path.size() >= PATH_MAX) return -1;
  for (size_t i = 0; i < kSlots; ++i) {
    if (g_armed[i]) continue;
    std::memcpy(g_paths[i], path.c_str(), path.size() + 1);
    g_armed[i] = 1;
    return static_cast<int>(i);
  }
  return -1;
}

void ForgetOnSignal(int slot) {
  if (slot >= 0) g_armed[slot] = 0;
  if (--g_registered == 0) RestoreHandlers();
}

}  // namespace emag::common
