/*
 * Writes into a uniquely named temporary file and gives it the final name by a rename. Open must
 * succeed before Write or Commit, and the destructor's Discard finds nothing left to remove after
 * a Commit. A CleanupSignalsHeld object spans each step that creates, renames or removes the file
 * together with the matching change of its signal slot.
 */
#include "src/host/common/recording/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "src/common/signal_cleanup.h"
#include "src/host/common/file_write.h"

namespace emag::host::recording {

std::optional<std::string> RefusedTarget(const std::filesystem::path& path) {
  struct stat status {};
  // A failed lstat, as for a name that does not exist yet, counts as no objection.
  if (lstat(path.c_str(), &status) != 0 || S_ISREG(status.st_mode)) return std::nullopt;
  return NotARegularFile(status.st_mode);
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
  const common::CleanupSignalsHeld held;
  fd_ = mkostemp(pattern.data(), O_CLOEXEC);
  if (fd_ < 0) return std::string(std::strerror(errno));
  armed_ = true;
  // By now mkostemp has replaced the X's in pattern, so the name registered is the real one.
  slot_ = common::RemoveOnSignal(pattern);
  // mkstemp makes the file for its owner alone; a recording gets the usual permissions.
  const mode_t mask = umask(0);
  // The mask can be read only by setting it, hence this second call to put it back. A mask of 022
  // gives 0666 & ~022 = 0644.
  umask(mask);
  fchmod(fd_, 0666 & ~mask);
  partial_ = pattern;
  return std::nullopt;
}

bool OutputFile::Write(const void* data, size_t size) {
  if (std::optional<std::string> failure = WriteAll(fd_, data, size)) {
    error_ = *failure;
    return false;
  }
  return true;
}

bool OutputFile::Commit(std::string& error) {
  std::optional<std::string> failure;
  if (close(fd_) != 0) failure = std::strerror(errno);
  fd_ = -1;
  // Checked again because something else may have taken the name since Open, and rename would
  // replace a symbolic link or a FIFO without complaint.
  if (!failure) failure = RefusedTarget(path_);
  const common::CleanupSignalsHeld held;
  if (!failure && std::rename(partial_.c_str(), path_.c_str()) != 0) {
    failure = std::strerror(errno);
  }
  if (failure) {
    Discard();
    error = *failure;
    return false;
  }
  // With the name emptied, a later Discard has nothing to unlink.
  partial_.clear();
  Disarm();
  return true;
}

void OutputFile::Discard() {
  const common::CleanupSignalsHeld held;
  if (fd_ >= 0) close(fd_);
  fd_ = -1;
  if (!partial_.empty()) unlink(partial_.c_str());
  partial_.clear();
  Disarm();
}

void OutputFile::Disarm() {
  if (!armed_) return;
  common::ForgetOnSignal(slot_);
  slot_ = -1;
  armed_ = false;
}

}  // namespace emag::host::recording
