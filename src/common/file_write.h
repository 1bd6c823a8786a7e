// Writing files, once for every output of emag and emag-dat: the one write loop and the one way
// a whole new file takes the place of an old one. Plain POSIX: the recordings' module compiles
// this file (with file_kind.cpp and signal_cleanup.cpp) itself, so that it needs nothing of the
// executable that loads it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/common/file_kind.h"

namespace emag::common {

// Writes all of `size` bytes to `fd` at its position, going on after a short write or an
// interrupted one. Returns 0, or the errno of the write that failed; a write that takes no byte
// (which would otherwise be tried for ever) fails with EIO. Uses only write(), so that a signal
// handler may call it.
int WriteAll(int fd, const void* data, size_t size);

// A file written whole before it takes the place of `path`: a hidden temporary file beside it
// (in the same folder, so that the rename stays on one file system), flushed to the disk,
// given the mode and owner of the file it replaces (or the usual mode of a new file), and
// renamed over it. Until then the earlier file under the name stays as it was, whatever stops
// the write: a full disk, an error, Discard(), the destructor, or a SIGINT, SIGTERM or SIGHUP
// (signal_cleanup.h removes the temporary file).
//
// Only a new file or a regular file is replaced: any other thing at the path (a symbolic link,
// also one to a regular file, a FIFO, a device, a directory) is refused and left as it is, when
// the file is opened and again just before the rename. Nothing follows a link or opens a FIFO.
class AtomicFile {
 public:
  AtomicFile() = default;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;
  ~AtomicFile();

  // Makes the temporary file ".NAME.TAG-PID-XXXXXX" for `path` (NAME cut to stay within a file
  // name's length), with `tag` saying whose it is; nullopt, or why not.
  std::optional<std::string> Open(const std::filesystem::path& path, std::string_view tag);
  int fd() const { return fd_; }
  // Writes all of `size` bytes at the file's position; false on an error (error() says it).
  bool Write(const void* data, size_t size);
  // Flushes the file to the disk and closes it; it stays under its temporary name, and on the
  // signal handler's list, until Commit(). So a caller can write many files whole before it
  // puts any in place, without a descriptor open for each. nullopt, or why not (the temporary
  // file is gone then).
  std::optional<std::string> Finish();
  // Finishes the file if that is not done and puts it in place: nullopt, or why not (the
  // temporary file is gone then).
  std::optional<std::string> Commit();
  // Closes and removes the temporary file.
  void Discard();
  const std::string& error() const { return error_; }

  // The regular file that was at the path when the file was opened, if there was one.
  bool replaces() const { return replaces_; }
  dev_t replaced_device() const { return old_dev_; }
  ino_t replaced_inode() const { return old_ino_; }

 private:
  std::filesystem::path path_;
  std::string temp_;
  int fd_ = -1;
  int slot_ = -1;  // of the signal handler's list, or -1
  bool armed_ = false;
  bool replaces_ = false;
  dev_t old_dev_ = 0;
  ino_t old_ino_ = 0;
  mode_t old_mode_ = 0;
  uid_t old_uid_ = 0;
  gid_t old_gid_ = 0;
  std::string error_;
};

// Why `path` may not be written (it exists and is not a regular file), or nullopt.
std::optional<std::string> RefusedTarget(const std::filesystem::path& path);

// Whether `name` (a file name, no folder) is an AtomicFile's temporary file with `tag` whose
// process is gone: what a kill in the middle of a write leaves behind.
bool IsLeftOverTemporary(std::string_view name, std::string_view tag);

// The left-over temporary files with `tag` for `path`, beside it, in name order.
std::vector<std::filesystem::path> LeftOverTemporaries(const std::filesystem::path& path,
                                                       std::string_view tag);

}  // namespace emag::common
