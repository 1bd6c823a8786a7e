// What kind of thing stands at a path, in the words every message of emag and emag-dat uses.
#pragma once

#include <sys/types.h>

#include <string>

namespace emag::common {

// "a directory", "a FIFO", "a character device", "a block device", "a socket", "a symbolic
// link", "a regular file", "an unknown kind of file".
std::string FileKindName(mode_t mode);

// Why a thing of file mode `mode` is no output: "it is a FIFO, not a regular file".
std::string NotARegularFile(mode_t mode);

}  // namespace emag::common
