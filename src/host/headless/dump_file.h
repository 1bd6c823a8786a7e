// Writing one dump file of a headless run where the script names it.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace emag::host::headless {

// Writes `size` bytes to `path`: a new file, or new contents for the regular file there. Any
// other thing at the path (a symbolic link, also one to a regular file or to nothing, a FIFO,
// a device, a directory, a socket) is refused and left as it is; the check does not follow a
// final symbolic link and never waits on a FIFO. Returns why it failed, or nullopt.
std::optional<std::string> WriteDumpFile(const std::filesystem::path& path, const void* data,
                                         size_t size);

}  // namespace emag::host::headless
