// An archive's members through libarchive: their names first, then the bytes of one folder's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "src/issue/issue.h"

namespace emag::issue {

// A member's path inside the archive, with '/' between folders and no leading "./" or "/".
struct ArchiveMember {
  std::string path;
  bool regular = false;
};

// Whether the file starts as an archive libarchive knows how to read.
bool IsReadableArchive(const std::filesystem::path& path);

// The name of an archive format of the time that libarchive does not read ("ARJ"), from the
// file's first bytes; empty when the file looks like none of them.
std::string UnreadableArchiveFormat(const std::filesystem::path& path);

// Every member's path, read from the headers alone. False with `error` set when the archive
// cannot be read.
bool ListArchive(const std::filesystem::path& path, std::vector<ArchiveMember>& members,
                 std::string& error);

// The regular members directly in `folder` ("" for the top), read into memory. False with
// `error` naming the member when one is encrypted or corrupt, or when the members together
// would hold more than `max_bytes`.
bool ReadArchiveFolder(const std::filesystem::path& path, const std::string& folder,
                       uint64_t max_bytes, std::vector<File>& files, std::string& error);

// Reads the regular members whose path `wanted` accepts, one at a time in the archive's order,
// and hands each with its bytes to `visit`; none is kept. A member that cannot be read
// (encrypted, damaged, or larger than `max_bytes`) goes to `member_problem` with the reason,
// and the reading goes on with the next member where the archive lets it. False when the
// archive cannot be opened or read on past a damaged part: `error` says why, or is empty when
// the damage lies in a member whose problem has said it.
bool ForEachArchiveMember(
    const std::filesystem::path& path, const std::function<bool(const std::string&)>& wanted,
    uint64_t max_bytes,
    const std::function<void(const std::string& member, const std::vector<uint8_t>& bytes)>& visit,
    const std::function<void(const std::string& member, const std::string& reason)>& member_problem,
    std::string& error);

}  // namespace emag::issue
