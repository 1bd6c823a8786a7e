// Reading a whole file of a bounded size without blocking: the file is opened without waiting
// (so a FIFO that no one writes holds nothing up) and read only if it is a regular file, and at
// most one byte more than the bound is read, whatever the file claims its size is.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "src/common/file_kind.h"

namespace emag::common {

struct BoundedFile {
  enum class Problem { kNone, kCannotOpen, kNotRegular, kTooLarge, kCannotRead };

  std::optional<std::string> content;  // set exactly when problem is kNone
  Problem problem = Problem::kNone;
  int error_number = 0;  // errno, for kCannotOpen and kCannotRead
  std::string kind;      // for kNotRegular: FileKindName's name of what it is
  uint64_t size = 0;     // for kTooLarge from a regular file: the size it has
};

// The bytes of the regular file at `path`, of at most `max_bytes`.
BoundedFile ReadBoundedFile(const std::string& path, size_t max_bytes);

// The last `tail_bytes` bytes of the regular file at `path` (all of a shorter one), with the
// same refusals as ReadBoundedFile, `max_bytes` bounding the whole file's size: a record kept
// at a file's end read without the rest of it.
BoundedFile ReadBoundedFileTail(const std::string& path, size_t max_bytes, size_t tail_bytes);

// Bytes that a command reading many files in turn keeps from one file to the next: the memory
// grows to the largest of them and is never cleared, so that after the first few a file costs
// no allocation and no fresh pages.
class ReadBuffer {
 public:
  const uint8_t* data() const { return bytes_.get(); }
  uint8_t* data() { return bytes_.get(); }
  size_t size() const { return size_; }
  // Keeps the first min(size(), bytes) bytes; any after them are left as they happen to be.
  void resize(size_t bytes);
  void assign(const uint8_t* bytes, size_t count);

 private:
  std::unique_ptr<uint8_t[]> bytes_;
  size_t size_ = 0, capacity_ = 0;
};

// The same into `buffer`, whose size becomes the file's; `content` is left unset, and on a
// problem `buffer` holds nothing of use.
BoundedFile ReadBoundedFile(const std::string& path, size_t max_bytes, ReadBuffer& buffer);

// At most `max_bytes` bytes from the open descriptor `fd` up to its end (standard input);
// kTooLarge after reading max_bytes + 1. The buffer starts at `expected` bytes and doubles as
// the stream goes on, so a large bound costs nothing for a short stream.
BoundedFile ReadBoundedDescriptor(int fd, size_t max_bytes, size_t expected = 0);

// An input a command line names: the regular file at `path` as ReadBoundedFile reads it, or,
// for "-" where `standard_input` allows it, standard input (a pipe or a regular file). Anything
// else (a FIFO, a device, a directory) is refused without being read, so that nothing waits on
// a FIFO that no one writes. Without content, `error` says why, in words for a message after
// the path: "a FIFO, not a regular file", "larger than N bytes", "cannot read the file (...)".
std::optional<std::string> ReadBoundedInput(const std::string& path, size_t max_bytes,
                                            bool standard_input, std::string& error);

}  // namespace emag::common
