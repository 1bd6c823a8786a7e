// Files anywhere under an issue's folder, named by their paths relative to it: the sources that
// a manifest beside the DAT files names ("art/night.ans"). The issue's own rules hold for them
// too: nothing outside its folder is read (no "..", no absolute path, no symbolic link that
// leads out), only regular files, each of a bounded size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/issue/issue.h"

namespace emag::issue {

struct SubfolderFile {
  std::optional<std::vector<uint8_t>> bytes;
  // Without bytes: why, after the file's name ("no such file", "larger than N bytes").
  std::string problem;
};

// Each of `paths` ('/' between folders, relative to the issue's folder), in their order, of at
// most `max_bytes`; with `tail_bytes`, only each file's last bytes (a file on disk is read no
// further). On disk a path is matched exactly; in an archive, a member's path in any case, all
// of them in one pass over it.
std::vector<SubfolderFile> ReadSubfolderFiles(const Issue& issue,
                                              const std::vector<std::string>& paths,
                                              size_t max_bytes, size_t tail_bytes = 0);

}  // namespace emag::issue
