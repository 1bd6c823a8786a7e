// Reading a file the command line names as an input (--screen, --script), bounded: at most
// one byte more than the largest valid input is read, whatever the file is.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace emag::app {

struct InputFile {
  std::optional<std::string> content;
  std::string error;  // without content: "not a regular file", "larger than N bytes", ...
};

// The bytes of the regular file at `path`, or, for "-" when `standard_input` allows it, of
// standard input (a pipe or a regular file). Anything else (a FIFO, a device, a directory) is
// refused without being read, so that nothing blocks on a FIFO that no one writes; a file of
// more than `max_bytes` is refused after reading max_bytes + 1.
InputFile ReadInputFile(const std::string& path, size_t max_bytes, bool standard_input);

}  // namespace emag::app
