// An archive's members through libarchive: their names first, then the bytes of one folder's.
// libarchive, with libxml2 and ICU, is a module of its own (archive_module.h), loaded when the
// first archive is opened, so that a run that opens none loads none of them.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "src/issue/issue.h"

namespace emag::issue {

// A member of an archive as one pass over it finds it: its path inside the archive ('/' between
// folders, no leading "./" or "/"), and, for a member an issue may use, its bytes or why they
// could not be read.
struct ScannedMember {
  std::string path;
  bool regular = false;
  std::shared_ptr<const std::vector<uint8_t>> content;  // null when not kept or not readable
  std::string problem;  // for a kept member that could not be read: "encrypted; ..."
};

struct ScanLimits {
  // The most one kept member may hold.
  uint64_t max_member_bytes = kMaxIssueBytes;
  // The most the pass may unpack of the archive's data besides what it keeps of the issue,
  // so that a small archive with an enormous member elsewhere stops at once.
  uint64_t max_search_bytes = uint64_t{256} << 20;
  // A base name to keep besides those an issue may use ("" for none), in any case.
  std::string also_keep;
  // When set, only the members of folders it accepts are kept (a pack's one issue).
  std::function<bool(const std::string& folder)> in_folder;
};

// The files an issue may use, which a pass over an archive keeps: the DAT files (any .dat, so
// that a check sees every one of the issue's folder), frame files and the pictures one may name.
bool MayBelongToIssue(const std::string& base_name);

// Why no archive can be read (the archive module is not installed, does not load or is of
// another interface), or nullopt. The first call loads the module.
std::optional<std::string> ArchiveReaderMissing();

// Whether the file starts as an archive libarchive knows how to read; true for any file when
// the archive module is missing, so that opening it says why it cannot be read.
bool IsReadableArchive(const std::filesystem::path& path);

// The name of an archive format of the time that libarchive does not read ("ARJ"), from the
// file's first bytes; empty when the file looks like none of them.
std::string UnreadableArchiveFormat(const std::filesystem::path& path);

// Reads the archive once: every member's path, and the bytes of each regular member whose base
// name MayBelongToIssue (or is `limits.also_keep`), each read no further than its listed size.
// False with `error` set when the archive cannot be read on, or would unpack more than
// `limits.max_search_bytes` besides what it keeps.
bool ScanArchive(const std::filesystem::path& path, const ScanLimits& limits,
                 std::vector<ScannedMember>& members, std::string& error);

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
