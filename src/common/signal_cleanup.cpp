#include "src/common/signal_cleanup.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <cstring>
#include <optional>

#include "src/common/signals.h"

namespace emag::common {

namespace {

// One slot a registered file: plain storage, since a handler may touch nothing else.
constexpr size_t kSlots = 8;
char g_paths[kSlots][PATH_MAX];
volatile sig_atomic_t g_armed[kSlots];
int g_registered = 0;

std::optional<SignalHandlers> g_handlers;

extern "C" void RemoveFilesAndDie(int sig) {
  for (size_t i = 0; i < kSlots; ++i) {
    if (g_armed[i]) unlink(g_paths[i]);
  }
  // Die of the same signal, so that the parent sees what happened.
  RaiseWithOldAction(sig);
}

void InstallHandlers() {
  g_handlers.emplace(std::initializer_list<int>{SIGINT, SIGTERM, SIGHUP}, RemoveFilesAndDie,
                     SignalHandlers::Take::kOnlyDefault);
}

void RestoreHandlers() {
  g_handlers.reset();
}

}  // namespace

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
