// An archive's members through libarchive: their names first, then the bytes of one folder's.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "src/common/issue/issue.h"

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

// "FOLDER/NAME" into "FOLDER" and "NAME" ("" and "NAME" at the top).
std::string FolderOf(const std::string& member_path);
std::string BaseName(const std::string& member_path);

}  // namespace emag::issue
