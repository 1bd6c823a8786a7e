#include "tools/emag-dat/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "src/common/issue/issue.h"
#include "src/common/signal_cleanup.h"
#include "tools/emag-dat/cli.h"

namespace emag::dat {

namespace fs = std::filesystem;

namespace {

// A temporary file is ".NAME.emag-dat-PID-XXXXXX" beside the output, NAME cut to this many
// bytes so that the whole stays within a file name's 255.
constexpr size_t kTempNameKeep = 200;
constexpr char kTempTag[] = ".emag-dat-";

std::string Errno() {
  return std::strerror(errno);
}

void WriteAll(int fd, const uint8_t* data, size_t size) {
  size_t done = 0;
  while (done < size) {
    const ssize_t n = ::write(fd, data + done, size - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw std::system_error(errno, std::generic_category());
    }
    done += static_cast<size_t>(n);
  }
}

// Reads `fd` to its end; more than kMaxInputBytes is an error.
std::vector<uint8_t> ReadAll(int fd, const fs::path& path, size_t expected) {
  std::vector<uint8_t> bytes(expected + 1);
  size_t done = 0;
  while (true) {
    if (done == bytes.size()) {
      if (bytes.size() > kMaxInputBytes) {
        throw InputError(Where(path) + "is too large (more than " + std::to_string(kMaxInputBytes) +
                         " bytes)");
      }
      bytes.resize(std::min<size_t>(bytes.size() * 2, kMaxInputBytes + 1));
    }
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0) {
      if (errno == EINTR) continue;
      throw InputError(Where(path) + "cannot be read: " + Errno());
    }
    if (n == 0) break;
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  return bytes;
}

std::string TempPrefix(const fs::path& name) {
  // Appended piece by piece: "literal" + std::string trips GCC 12's -Wrestrict.
  std::string prefix = ".";
  return prefix.append(name.string().substr(0, kTempNameKeep)).append(kTempTag);
}

// Tells of temporary files a killed run left beside `path`.
void NoteLeftOvers(const fs::path& dir, const fs::path& name) {
  const std::string prefix = TempPrefix(name);
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string entry = it->path().filename().string();
    if (entry.rfind(prefix, 0) == 0 && IsLeftOverTemporary(entry)) {
      std::fprintf(stderr,
                   "%snote: a temporary file left by an emag-dat run that was killed; it can "
                   "be removed\n",
                   Where(it->path()).c_str());
    }
  }
}

}  // namespace

std::string FileKindName(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISREG(mode)) return "a regular file";
  return "not a file";
}

std::vector<uint8_t> ReadInputFile(const fs::path& path, StandardStream stdin_rule) {
  if (path == "-") {
    if (stdin_rule == StandardStream::kAllowed) return ReadAll(STDIN_FILENO, "-", 0);
    throw UsageError("- (standard input) cannot be read here; give a file");
  }
  // Without blocking, so that a FIFO with no writer is seen for what it is, not waited on.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  if (fd < 0 && (errno == ENOENT || errno == ENOTDIR)) {
    // "PACK.zip:int-art.dat": a member of an archive.
    const std::string text = path.string();
    for (size_t colon = text.find(':'); colon != std::string::npos;
         colon = text.find(':', colon + 1)) {
      const fs::path archive = text.substr(0, colon);
      if (!issue::IsArchive(archive)) continue;
      std::string error;
      auto bytes = issue::ReadArchiveMember(archive, text.substr(colon + 1), kMaxInputBytes, error);
      if (!bytes) throw InputError(error);
      return std::move(*bytes);
    }
    errno = ENOENT;
  }
  if (fd < 0) {
    if (errno == EISDIR) throw InputError(Where(path) + "is a directory, not a regular file");
    throw InputError(Where(path) + "cannot be read: " + Errno());
  }
  struct Closer {
    int fd;
    ~Closer() { ::close(fd); }
  } closer{fd};
  struct stat st {};
  if (::fstat(fd, &st) != 0) throw InputError(Where(path) + "cannot be read: " + Errno());
  if (!S_ISREG(st.st_mode)) {
    throw InputError(Where(path) + "is " + FileKindName(st.st_mode) + ", not a regular file");
  }
  const auto size = static_cast<uintmax_t>(st.st_size);
  if (size > kMaxInputBytes) {
    throw InputError(Where(path) + "is too large (" + std::to_string(size) + " bytes; at most " +
                     std::to_string(kMaxInputBytes) + ")");
  }
  return ReadAll(fd, path, static_cast<size_t>(size));
}

OutputFile::OutputFile(fs::path path, bool force, const std::vector<fs::path>& inputs,
                       StandardStream stdout_rule)
    : path_(std::move(path)) {
  if (path_ == "-") {
    if (stdout_rule == StandardStream::kRefused) {
      throw UsageError("- (standard output) cannot be written here; give a file");
    }
    to_stdout_ = true;
    return;
  }
  if (path_.filename().empty()) throw UsageError("\"" + path_.string() + "\" names no file");
  struct stat st {};
  if (::lstat(path_.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      throw UsageError(Where(path_) + "is " + FileKindName(st.st_mode) +
                       ", not a regular file; only a regular file is replaced");
    }
    if (!force) throw UsageError(Where(path_) + "exists (--force replaces it)");
    replaces_ = true;
    old_dev_ = st.st_dev, old_ino_ = st.st_ino;
    old_mode_ = st.st_mode, old_uid_ = st.st_uid, old_gid_ = st.st_gid;
  } else if (errno != ENOENT) {
    throw InputError(Where(path_) + "cannot be written: " + Errno());
  }
  for (const fs::path& input : inputs) CheckInput(input);

  const fs::path dir = path_.parent_path().empty() ? fs::path(".") : path_.parent_path();
  const fs::path name = path_.filename();
  NoteLeftOvers(dir, name);
  temp_ = (dir / (TempPrefix(name) + std::to_string(::getpid()) + "-XXXXXX")).string();
  const common::CleanupSignalsHeld held;
  fd_ = ::mkostemp(temp_.data(), O_CLOEXEC);
  if (fd_ < 0) throw InputError(Where(path_) + "cannot be written: " + Errno());
  slot_ = common::RemoveOnSignal(temp_);
}

OutputFile::~OutputFile() {
  if (fd_ < 0) return;
  const common::CleanupSignalsHeld held;
  ::close(fd_);
  ::unlink(temp_.c_str());
  common::ForgetOnSignal(slot_);
}

void OutputFile::CheckInput(const fs::path& input) const {
  if (to_stdout_ || !replaces_) return;
  struct stat st {};
  if (::stat(input.c_str(), &st) == 0 && st.st_dev == old_dev_ && st.st_ino == old_ino_) {
    throw UsageError(Where(path_) + "is also an input (" + input.string() + ")");
  }
}

void OutputFile::Write(const uint8_t* data, size_t size) {
  try {
    WriteAll(to_stdout_ ? STDOUT_FILENO : fd_, data, size);
  } catch (const std::system_error& e) {
    throw InputError(Where(path_) + "cannot be written: " + e.code().message());
  }
}

void OutputFile::Commit() {
  if (to_stdout_) {
    std::fflush(stdout);
    return;
  }
  // mkstemp makes the file private; a new output is an ordinary file like any other, and a
  // replaced one keeps its owner (where this user may give it) and its permissions.
  mode_t mode;
  if (replaces_) {
    // Where this user may not give the file away, it becomes this user's, as an editor's
    // save would make it.
    const int given = ::fchown(fd_, old_uid_, old_gid_);
    static_cast<void>(given);
    mode = old_mode_ & 07777;
  } else {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  const auto fail = [this](const std::string& reason) {
    throw InputError(Where(path_) + "cannot be written: " + reason);
  };
  if (::fchmod(fd_, mode) != 0) fail(Errno());
  if (::fsync(fd_) != 0) fail(Errno());
  const common::CleanupSignalsHeld held;
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0 || ::rename(temp_.c_str(), path_.c_str()) != 0) {
    const std::string reason = Errno();
    ::unlink(temp_.c_str());
    common::ForgetOnSignal(slot_);
    fail(reason);
  }
  common::ForgetOnSignal(slot_);
  // The rename is durable once the folder is on the disk too.
  const fs::path dir = path_.parent_path().empty() ? fs::path(".") : path_.parent_path();
  const int dir_fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (dir_fd >= 0) {
    ::fsync(dir_fd);
    ::close(dir_fd);
  }
}

void WriteOutputFile(const fs::path& path, const std::vector<uint8_t>& bytes, bool force,
                     const std::vector<fs::path>& inputs, StandardStream stdout_rule) {
  OutputFile out(path, force, inputs, stdout_rule);
  out.Write(bytes);
  out.Commit();
}

bool IsLeftOverTemporary(const std::string& name) {
  // ".NAME.emag-dat-PID-XXXXXX"
  const size_t tag = name.rfind(kTempTag);
  if (name.empty() || name[0] != '.' || tag == std::string::npos || tag == 0) return false;
  const size_t digits = tag + sizeof kTempTag - 1;
  const size_t dash = name.find('-', digits);
  if (dash == std::string::npos || dash == digits || dash > digits + 9 || name.size() != dash + 7) {
    return false;
  }
  for (size_t i = digits; i < dash; ++i) {
    if (name[i] < '0' || name[i] > '9') return false;
  }
  const auto pid = static_cast<pid_t>(std::stol(name.substr(digits, dash - digits)));
  if (pid == ::getpid()) return false;
  return ::kill(pid, 0) != 0 && errno == ESRCH;
}

}  // namespace emag::dat
