// Writing one dump file of a headless run where the script names it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace emag::host::headless {

// Writes `size` bytes to `path`, as common::AtomicFile writes a file: a new file, or one that
// replaces the regular file there once it is whole, so that a dump that cannot be written
// whole (a full disk) leaves the earlier file as it was. Any other thing at the path (a
// symbolic link, also one to a regular file or to nothing, a FIFO, a device, a directory, a
// socket) is refused and left as it is; nothing follows a link or opens a FIFO. Returns why it
// failed, or nullopt.
std::optional<std::string> WriteDumpFile(const std::filesystem::path& path, const void* data,
                                         size_t size);

}  // namespace emag::host::headless
