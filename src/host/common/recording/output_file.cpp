#include "src/host/common/recording/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace emag::host::recording {

namespace {

// The partial files a signal that ends the process removes, one slot an open file: plain
// storage, since a handler may touch nothing else. A file beyond the slots is still renamed
// whole or removed; only such a signal would leave it.
constexpr size_t kPartialSlots = 8;
char g_partial_paths[kPartialSlots][PATH_MAX];
volatile sig_atomic_t g_partial_armed[kPartialSlots];
int g_open_files = 0;

constexpr int kCleanupSignals[] = {SIGINT, SIGTERM, SIGHUP};
constexpr size_t kSignalCount = sizeof(kCleanupSignals) / sizeof(kCleanupSignals[0]);
struct sigaction g_old_actions[kSignalCount];
bool g_installed[kSignalCount];

extern "C" void RemovePartialsAndDie(int sig) {
  for (size_t i = 0; i < kPartialSlots; ++i) {
    if (g_partial_armed[i]) unlink(g_partial_paths[i]);
  }
  // Die of the same signal, so that the parent sees what happened.
  signal(sig, SIG_DFL);
  raise(sig);
}

// Blocks the cleanup signals for a scope, so that the handler never sees a slot half written.
class SignalsHeld {
 public:
  SignalsHeld() {
    sigset_t set;
    sigemptyset(&set);
    for (int sig : kCleanupSignals) sigaddset(&set, sig);
    sigprocmask(SIG_BLOCK, &set, &old_);
  }
  SignalsHeld(const SignalsHeld&) = delete;
  SignalsHeld& operator=(const SignalsHeld&) = delete;
  ~SignalsHeld() { sigprocmask(SIG_SETMASK, &old_, nullptr); }

 private:
  sigset_t old_;
};

// With the signals held. Only a signal that would end the process as it is gets the handler:
// one ignored on purpose (nohup) stays ignored, and one a host handles itself (the window
// quits on SIGINT) stays its own.
void OpenedFile() {
  if (g_open_files++ > 0) return;
  for (size_t i = 0; i < kSignalCount; ++i) {
    sigaction(kCleanupSignals[i], nullptr, &g_old_actions[i]);
    g_installed[i] =
        g_old_actions[i].sa_handler == SIG_DFL && (g_old_actions[i].sa_flags & SA_SIGINFO) == 0;
    if (!g_installed[i]) continue;
    struct sigaction action {};
    action.sa_handler = RemovePartialsAndDie;
    sigemptyset(&action.sa_mask);
    sigaction(kCleanupSignals[i], &action, nullptr);
  }
}

void ClosedFile() {
  if (--g_open_files > 0) return;
  for (size_t i = 0; i < kSignalCount; ++i) {
    if (g_installed[i]) sigaction(kCleanupSignals[i], &g_old_actions[i], nullptr);
  }
}

int ArmSlot(const std::string& path) {
  if (path.size() >= PATH_MAX) return -1;
  for (size_t i = 0; i < kPartialSlots; ++i) {
    if (g_partial_armed[i]) continue;
    std::memcpy(g_partial_paths[i], path.c_str(), path.size() + 1);
    g_partial_armed[i] = 1;
    return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

std::optional<std::string> RefusedTarget(const std::filesystem::path& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return std::nullopt;
  const char* kind = S_ISLNK(status.st_mode)                              ? "a symbolic link"
                     : S_ISDIR(status.st_mode)                            ? "a directory"
                     : S_ISFIFO(status.st_mode)                           ? "a FIFO"
                     : S_ISCHR(status.st_mode) || S_ISBLK(status.st_mode) ? "a device"
                     : S_ISSOCK(status.st_mode)                           ? "a socket"
                                                                          : "something";
  return std::string("it is ") + kind + ", not a regular file";
}

OutputFile::~OutputFile() {
  Discard();
}

std::optional<std::string> OutputFile::Open(const std::filesystem::path& path) {
  if (auto refused = RefusedTarget(path)) return refused;
  path_ = path;
  const std::filesystem::path folder = path.has_parent_path() ? path.parent_path() : ".";
  // A hidden name in the same folder, so that the rename stays on one file system.
  // Appended, not "." + std::string: that trips GCC 12's -Wrestrict at -O3.
  std::string name = ".";
  name.append(path.filename().string()).append(".partial-XXXXXX");
  std::string pattern = (folder / name).string();
  const SignalsHeld held;
  fd_ = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) return std::string(std::strerror(errno));
  OpenedFile();
  armed_ = true;
  slot_ = ArmSlot(pattern);
  // mkstemp makes the file for its owner alone; a recording gets the usual permissions.
  const mode_t mask = umask(0);
  umask(mask);
  fchmod(fd_, 0666 & ~mask);
  partial_ = pattern;
  return std::nullopt;
}

bool OutputFile::Write(const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  for (size_t done = 0; done < size;) {
    const ssize_t wrote = write(fd_, bytes + done, size - done);
    if (wrote > 0) {
      done += static_cast<size_t>(wrote);
    } else if (wrote < 0 && errno != EINTR) {
      error_ = std::strerror(errno);
      return false;
    }
  }
  return true;
}

bool OutputFile::Commit(std::string& error) {
  std::optional<std::string> failure;
  if (close(fd_) != 0) failure = std::strerror(errno);
  fd_ = -1;
  if (!failure) failure = RefusedTarget(path_);
  const SignalsHeld held;
  if (!failure && std::rename(partial_.c_str(), path_.c_str()) != 0) {
    failure = std::strerror(errno);
  }
  if (failure) {
    Discard();
    error = *failure;
    return false;
  }
  partial_.clear();
  Disarm();
  return true;
}

void OutputFile::Discard() {
  const SignalsHeld held;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!partial_.empty()) unlink(partial_.c_str());
  partial_.clear();
  Disarm();
}

void OutputFile::Disarm() {
  if (!armed_) return;
  if (slot_ >= 0) g_partial_armed[slot_] = 0;
  slot_ = -1;
  armed_ = false;
  ClosedFile();
}

}  // namespace emag::host::recording
