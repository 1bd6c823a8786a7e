// Reading a whole file of a bounded size without blocking: the file is opened without waiting
// (so a FIFO that no one writes holds nothing up) and read only if it is a regular file, and at
// most one byte more than the bound is read, whatever the file claims its size is.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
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

// At most `max_bytes` bytes from the open descriptor `fd` up to its end (standard input);
// kTooLarge after reading max_bytes + 1. The buffer starts at `expected` bytes and doubles as
// the stream goes on, so a large bound costs nothing for a short stream.
BoundedFile ReadBoundedDescriptor(int fd, size_t max_bytes, size_t expected = 0);

}  // namespace emag::common
