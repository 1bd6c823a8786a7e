// Where an issue's files are. An issue is a folder that holds one or more of the reader's six
// DAT files, on disk or in an archive; a path names either, and a pack (a folder or an archive
// of several issues) names the issue by its folder.
//
// An archive's members are read into memory once, before the run, through libarchive: every
// format it reads (zip, lzh/lha, rar, 7z, cab, tar and its compressions) opens the same way.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "src/issue/rule.h"

namespace emag::issue {

// One file of an issue in memory: its name in the issue's folder and its bytes.
struct File {
  std::string name;
  std::shared_ptr<const std::vector<uint8_t>> content;
};

struct Issue {
  // What messages call the issue: the path as given, with ":FOLDER" for a folder in an archive
  // or "/FOLDER" for one on disk.
  std::string name;
  // On disk: the issue's folder. Empty for an archive.
  std::filesystem::path directory;
  // In an archive: the files of the issue's folder that an issue may use (its DAT files and any
  // other .dat file, its frame file and the pictures one may name), those of its subfolders not
  // included.
  std::optional<std::vector<File>> files;
  // In an archive: the archive, and the issue's folder in it ("" at its top).
  std::filesystem::path archive;
  std::string folder;
};

struct OpenResult {
  std::optional<Issue> issue;
  // Without an issue: one line that names the path and the problem, and the exit status it
  // calls for: 2 for a pack whose issue was not named, 1 for everything else.
  std::string error;
  int status = 0;
  // For a pack whose issue was not named: its issues' folders, in order, as a folder names one.
  std::vector<std::string> pack_issues;
};

struct OpenOptions {
  // The issue's folder in a pack ("" when the path holds one issue).
  std::string folder;
  // Whether a directory without DAT files may hold its issue in a subfolder. An archive is
  // always looked into.
  bool look_in_subfolders = true;
  uint64_t max_archive_bytes = kMaxIssueBytes;
  // A file of an archive to read besides those an issue uses (its base name, any case).
  std::string also_keep;
  // How a message about a pack says to name one of its issues: "emag PATH ISSUE" by default.
  std::string how_to_name;  // e.g. "PATH:ISSUE/FILE", PATH standing for the path
};

// The regular files directly in `dir` (symbolic links to them too), as paths under `prefix` (""
// or "FOLDER/"), added to `paths`. False with `error` set when the directory cannot be read to
// its end.
bool ListDirectory(const std::filesystem::path& dir, const std::string& prefix,
                   std::vector<std::string>& paths, std::string& error);

// Opens the issue at `path`, a directory or an archive.
OpenResult OpenIssue(const std::filesystem::path& path, const OpenOptions& options = {});

// A file of the issue, its name matched in any case: its bytes, or nothing when the issue has
// no such file. A file that is there but cannot be read, is not a regular file or holds more
// than `max_bytes` sets `error`.
// `actual_name`, when given, gets the name as the issue spells it; `reason`, the problem without
// the file's name.
std::optional<std::vector<uint8_t>> ReadIssueFile(const Issue& issue, std::string_view name,
                                                  size_t max_bytes, std::string& error,
                                                  std::string* actual_name = nullptr,
                                                  std::string* reason = nullptr);

// Whether `path`, with every link along it followed, lies outside `folder` (or where it lies
// cannot be told).
bool LeadsOutOf(const std::filesystem::path& folder, const std::filesystem::path& path);

// Whether `path`, an entry of `folder`, is a symbolic link that leads out of it (or whose target
// cannot be told): such an entry is never read as a file of the issue, so that a name the issue
// uses never brings in a file from elsewhere on the machine.
bool LinksOutOf(const std::filesystem::path& folder, const std::filesystem::path& path);

// The entries of `folder` that LinksOutOf finds, by their names, in byte order.
std::vector<std::string> LinksOutOfFolder(const std::filesystem::path& folder);

// Whether `path` is a regular file that libarchive reads as an archive.
bool IsArchive(const std::filesystem::path& path);

// One file of an issue in an archive, "int-art.dat" (in the archive's one issue) or
// "ISSUE/int-art.dat": its bytes, or nothing with `error` set (naming the member, not the
// archive).
std::optional<std::vector<uint8_t>> ReadArchiveMember(const std::filesystem::path& archive,
                                                      const std::string& member, size_t max_bytes,
                                                      std::string& error);

}  // namespace emag::issue
