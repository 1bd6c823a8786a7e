// One record of a DAT file made from one art file and its title.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "src/art/art.h"
#include "src/issue/build/art_source.h"
#include "src/issue/build/problem.h"

namespace emag::issue::build {

struct RecordSource {
  std::string title;  // UTF-8 or code page 437, pipe codes as they are
  bool has_title = false;
  std::filesystem::path path;
  // The manifest or list file that names the source, and its line; empty for a source given
  // on a command line. Problems of the record are reported there.
  std::string origin;
  int origin_line = 0;
};

// The record: its title (the one given, else the SAUCE title, else the file's name without its
// extension) and the art's cells. Nothing with an error in `problems` when the source cannot
// be read, its title has more than 19 characters or its payload would be 64 KB or more, of
// which the reader shows only the first 409 rows. `blinking` says the reader shows the record
// with blinking on, so that art drawn with iCE colours is warned of.
std::optional<std::vector<uint8_t>> BuildRecord(const RecordSource& source,
                                                const dat::ImportOptions& options, bool blinking,
                                                const ReadSource& read,
                                                std::vector<Problem>& problems);

}  // namespace emag::issue::build
