// Plain POSIX writing of the hosts' output files. The recordings' module compiles this file
// itself, so that it needs nothing of the executable that loads it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <optional>
#include <string>

namespace emag::host {

// Why a thing of file mode `mode` is no output: "it is a FIFO, not a regular file".
std::string NotARegularFile(mode_t mode);

// Writes all of `size` bytes to `fd` at its position, going on after a short write or an
// interrupted one. Returns why it failed, or nullopt.
std::optional<std::string> WriteAll(int fd, const void* data, size_t size);

}  // namespace emag::host
