// The DAT files that a command line's paths name, for the commands that read many of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace emag::dat {

struct DatSource {
  std::string name;  // as output shows it: the path as given, or as found under a folder given
  std::vector<uint8_t> bytes;
};

// Whether a file found in a folder is one to read: a name ending in ".dat" in any case.
bool IsDatName(const std::filesystem::path& name);

// Calls `visit` for each DAT file that `path` names: a file as it is, whatever its name; an
// archive's member as ARCHIVE:MEMBER; in an archive, every *.dat member; in a folder, every
// *.dat file and every archive (by its name: .zip, .lzh, .rar, .7z, .tar.gz, ...) in any case,
// in the folders below it too, in the order of their names. Other files in a folder are
// skipped without a word; so are links met inside it, as grep -r does. A file, folder or
// archive that cannot be read is passed to `problem` as a message, and the walk goes on.
void ForEachDatFile(const std::filesystem::path& path,
                    const std::function<void(const DatSource&)>& visit,
                    const std::function<void(const std::string&)>& problem);

}  // namespace emag::dat
