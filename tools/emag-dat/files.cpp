#include "tools/emag-dat/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <system_error>

#include "src/common/bounded_file.h"
#include "src/common/signal_cleanup.h"
#include "src/issue/issue.h"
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
      PrintLine(stderr,
                "%snote: a temporary file left by an emag-dat run that was killed; it can be "
                "removed",
                Where(it->path()).c_str());
    }
  }
}

}  // namespace

namespace {

std::vector<uint8_t> Bytes(common::BoundedFile file, const fs::path& path) {
  switch (file.problem) {
    case common::BoundedFile::Problem::kNone:
      return std::vector<uint8_t>(file.content->begin(), file.content->end());
    case common::BoundedFile::Problem::kNotRegular:
      throw InputError(Where(path) + "is " + file.kind + ", not a regular file");
    case common::BoundedFile::Problem::kTooLarge:
      if (file.size > kMaxInputBytes) {
        throw InputError(Where(path) + "is too large (" + std::to_string(file.size) +
                         " bytes; at most " + std::to_string(kMaxInputBytes) + ")");
      }
      throw InputError(Where(path) + "is too large (more than " + std::to_string(kMaxInputBytes) +
                       " bytes)");
    case common::BoundedFile::Problem::kCannotOpen:
    case common::BoundedFile::Problem::kCannotRead:
      break;
  }
  if (file.error_number == EISDIR) {
    throw InputError(Where(path) + "is a directory, not a regular file");
  }
  throw InputError(Where(path) + "cannot be read: " + std::strerror(file.error_number));
}

}  // namespace

std::vector<uint8_t> ReadInputFile(const fs::path& path, StandardStream stdin_rule) {
  if (path == "-") {
    if (stdin_rule == StandardStream::kAllowed) {
      return Bytes(common::ReadBoundedDescriptor(STDIN_FILENO, kMaxInputBytes), "-");
    }
    throw UsageError("- (standard input) cannot be read here; give a file");
  }
  common::BoundedFile file = common::ReadBoundedFile(path.string(), kMaxInputBytes);
  if (file.problem == common::BoundedFile::Problem::kCannotOpen &&
      (file.error_number == ENOENT || file.error_number == ENOTDIR)) {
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
    file.error_number = ENOENT;
  }
  return Bytes(std::move(file), path);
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
      throw UsageError(Where(path_) + "is " + common::FileKindName(st.st_mode) +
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
