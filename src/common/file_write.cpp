#include "src/common/file_write.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "src/common/signal_cleanup.h"

namespace emag::common {

namespace fs = std::filesystem;

namespace {

// NAME is cut to this many bytes, so that ".NAME.TAG-PID-XXXXXX" stays within 255.
constexpr size_t kTempNameKeep = 200;

std::string SystemError(int number = errno) {
  return std::strerror(number);
}

fs::path FolderOf(const fs::path& path) {
  return path.has_parent_path() ? path.parent_path() : fs::path(".");
}

// ".NAME.TAG-"
std::string TempPrefix(const fs::path& path, std::string_view tag) {
  // Appended piece by piece: "literal" + std::string trips GCC 12's -Wrestrict.
  std::string prefix = ".";
  prefix.append(path.filename().string().substr(0, kTempNameKeep)).append(".");
  return prefix.append(tag).append("-");
}

}  // namespace

int WriteAll(int fd, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  for (size_t done = 0; done < size;) {
    const ssize_t wrote = write(fd, bytes + done, size - done);
    if (wrote > 0) {
      done += static_cast<size_t>(wrote);
    } else if (wrote == 0) {
      return EIO;
    } else if (errno != EINTR) {
      return errno;
    }
  }
  return 0;
}

std::optional<std::string> RefusedTarget(const fs::path& path) {
  struct stat status {};
  if (lstat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return std::nullopt;
  return NotARegularFile(status.st_mode);
}

AtomicFile::~AtomicFile() {
  Discard();
}

std::optional<std::string> AtomicFile::Open(const fs::path& path, std::string_view tag) {
  Discard();
  error_.clear();
  replaces_ = false;
  if (path.filename().empty()) return std::string("the path names no file");
  struct stat status {};
  if (lstat(path.c_str(), &status) == 0) {
    if (!S_ISREG(status.st_mode)) return NotARegularFile(status.st_mode);
    replaces_ = true;
    old_dev_ = status.st_dev, old_ino_ = status.st_ino;
    old_mode_ = status.st_mode, old_uid_ = status.st_uid, old_gid_ = status.st_gid;
  } else if (errno != ENOENT) {
    return SystemError();
  }
  path_ = path;
  std::string pattern =
      (FolderOf(path) / (TempPrefix(path, tag) + std::to_string(getpid()) + "-XXXXXX")).string();
  const CleanupSignalsHeld held;
  fd_ = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) return SystemError();
  temp_ = pattern;
  slot_ = RemoveOnSignal(temp_);
  armed_ = true;
  return std::nullopt;
}

bool AtomicFile::Write(const void* data, size_t size) {
  if (fd_ < 0) {
    error_ = "the file is not open";
    return false;
  }
  if (const int failure = WriteAll(fd_, data, size)) {
    error_ = SystemError(failure);
    return false;
  }
  return true;
}

std::optional<std::string> AtomicFile::Finish() {
  if (fd_ < 0) {
    return temp_.empty() ? std::optional<std::string>("the file is not open") : std::nullopt;
  }
  // mkstemp makes the file for its owner alone; a new file gets the usual permissions, and a
  // replaced one its owner (where this user may give it: else it becomes this user's, as an
  // editor's save makes it) and its permissions.
  mode_t mode;
  if (replaces_) {
    const int given = fchown(fd_, old_uid_, old_gid_);
    static_cast<void>(given);
    mode = old_mode_ & 07777;
  } else {
    const mode_t mask = umask(0);
    umask(mask);
    mode = 0666 & ~mask;
  }
  std::optional<std::string> failure;
  if (fchmod(fd_, mode) != 0 || fsync(fd_) != 0) failure = SystemError();
  const int fd = fd_;
  fd_ = -1;
  if (close(fd) != 0 && !failure) failure = SystemError();
  if (failure) Discard();
  return failure;
}

std::optional<std::string> AtomicFile::Commit() {
  std::optional<std::string> failure = Finish();
  if (failure) return failure;
  const CleanupSignalsHeld held;
  // What was checked at the open may have changed since: a directory or a link put there.
  if (!failure) failure = RefusedTarget(path_);
  if (!failure && std::rename(temp_.c_str(), path_.c_str()) != 0) failure = SystemError();
  if (failure) {
    Discard();
    return failure;
  }
  temp_.clear();
  Discard();
  // The rename is durable once the folder is on the disk too.
  const int folder = open(FolderOf(path_).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder >= 0) {
    fsync(folder);
    close(folder);
  }
  return std::nullopt;
}

void AtomicFile::Discard() {
  if (fd_ < 0 && temp_.empty() && !armed_) return;
  const CleanupSignalsHeld held;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!temp_.empty()) unlink(temp_.c_str());
  temp_.clear();
  if (armed_) ForgetOnSignal(slot_);
  slot_ = -1;
  armed_ = false;
}

bool IsLeftOverTemporary(std::string_view name, std::string_view tag) {
  // ".NAME.TAG-PID-XXXXXX"
  // Appended piece by piece: GCC 12's -Wrestrict misreads `"." + std::string(tag)` when
  // optimising.
  std::string middle(".");
  middle.append(tag).append("-");
  const size_t at = name.rfind(middle);
  if (name.empty() || name[0] != '.' || at == std::string_view::npos || at == 0) return false;
  const size_t digits = at + middle.size();
  const size_t dash = name.find('-', digits);
  if (dash == std::string_view::npos || dash == digits || dash > digits + 9 ||
      name.size() != dash + 7) {
    return false;
  }
  pid_t pid = 0;
  for (size_t i = digits; i < dash; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
    pid = pid * 10 + (name[i] - '0');
  }
  if (pid == getpid()) return false;
  return kill(pid, 0) != 0 && errno == ESRCH;
}

std::vector<fs::path> LeftOverTemporaries(const fs::path& path, std::string_view tag) {
  const std::string prefix = TempPrefix(path, tag);
  std::vector<fs::path> found;
  std::error_code error;
  for (fs::directory_iterator it(FolderOf(path), error), end; !error && it != end;
       it.increment(error)) {
    const std::string name = it->path().filename().string();
    // Named as `path` names its folder: "run.mkv" has ".run.mkv.partial-..." beside it.
    if (name.rfind(prefix, 0) == 0 && IsLeftOverTemporary(name, tag)) {
      found.push_back(path.parent_path() / name);
    }
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace emag::common
