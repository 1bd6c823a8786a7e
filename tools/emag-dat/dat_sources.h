// The DAT files that a command line's paths name, for the commands that read many of them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "src/common/bounded_file.h"

namespace emag::dat {

struct DatSource {
  // As output shows it: the path as given, or as found under a folder given; for a member of
  // an archive, the archive's path and the member's path in it, "PACK.zip:ISSUE/INT-ART.DAT".
  std::string name;
  // Its bytes, there while the visit lasts.
  const uint8_t* data = nullptr;
  size_t size = 0;
};

// Whether a file found in a folder is one to read: a name ending in ".dat" in any case.
bool IsDatName(const std::filesystem::path& name);

// Whether a file found in a folder is an archive to look into, by its name in any case: .zip,
// .lzh, .lha, .rar, .7z, .cab, .tar and a compressed tar (.tar.gz, .tgz, ...).
bool IsArchiveName(const std::filesystem::path& name);

// Calls `visit` for each DAT file that `path` names: a file as it is, whatever its name; an
// archive's member as PACK.zip:MEMBER; in a folder, every *.dat file in any case, in the
// folders below it too, in the order of their names. An archive (given, or found in a folder
// by its name) is searched for *.dat members in any case, in the archive's order. Other files
// in a folder are skipped without a word; so are links met inside it, as grep -r does. A file,
// folder, archive or member that cannot be read is passed to `problem` as a message, and the
// walk goes on.
void ForEachDatFile(const std::filesystem::path& path,
                    const std::function<void(const DatSource&)>& visit,
                    const std::function<void(const std::string&)>& problem);

// The walk of ForEachDatFile in two steps, for a command that reads the files on several
// threads: first what `path` names, in ForEachDatFile's order, without reading any file (a
// folder that cannot be listed is a place holding its problem), then each place read on its
// own, with a buffer of the caller's (one per thread).
struct DatPlace {
  enum class Kind { kFile, kArchive, kProblem };
  Kind kind = Kind::kFile;
  std::filesystem::path path;
  std::string problem;  // for kProblem
};
std::vector<DatPlace> ListDatPlaces(const std::filesystem::path& path);
void ReadDatPlace(const DatPlace& place, common::ReadBuffer& buffer,
                  const std::function<void(const DatSource&)>& visit,
                  const std::function<void(const std::string&)>& problem);

}  // namespace emag::dat
