/*
 * Reads files named by relative paths and puts each answer, bytes or a problem, at the index of
 * its request. InsidePath first refuses paths that do not stay inside the folder. For an issue on
 * disk each file is then read at once by ReadOnDisk. For an archive the requests are gathered by
 * member path, and a single pass over the archive fills them in through the callbacks.
 */
#include "src/issue/subfolder_files.h"

#include <cstddef>
#include <cstring>
#include <functional>
#include <map>

#include "src/common/ascii.h"
#include "src/common/bounded_file.h"
#include "src/issue/archive.h"
#include "src/issue/rule.h"

namespace emag::issue {

namespace fs = std::filesystem;

namespace {

// The path with '/' between its parts, or "" for one that is empty, absolute or climbs out.
std::string InsidePath(const std::string& path) {
  // This has to come before NormalPath, which strips leading slashes and would turn "/art/a.ans"
  // into an acceptable "art/a.ans".
  if (path.empty() || path[0] == '/' || path[0] == '\\') return "";
  const std::string normal = NormalPath(path);
  std::string kept;
  size_t start = 0;
  while (start <= normal.size()) {
    size_t end = normal.find('/', start);
    if (end == std::string::npos) end = normal.size();
    const std::string part = normal.substr(start, end - start);
    // Any ".." refuses the path, even in "a/../b", which would end up inside.
    if (part == "..") return "";
    // Empty and "." parts are dropped, so "a//./b" gives "a/b".
    if (!part.empty() && part != ".") kept += (kept.empty() ? "" : "/") + part;
    start = end + 1;
  }
  return kept;
}

SubfolderFile ReadOnDisk(const fs::path& folder, const std::string& relative, size_t max_bytes,
                         size_t tail_bytes) {
  SubfolderFile file;
  const fs::path path = folder / relative;
  // A path without ".." can still pass through a symbolic link, so where it really leads is
  // checked before the file is opened.
  if (LeadsOutOf(folder, path)) {
    file.problem = "leads out of the issue's folder; not read";
    return file;
  }
  const common::BoundedFile read =
      common::ReadBoundedFileTail(path.string(), max_bytes, tail_bytes);
  switch (read.problem) {
    case common::BoundedFile::Problem::kNone:
      file.bytes.emplace(read.content->begin(), read.content->end());
      return file;
    case common::BoundedFile::Problem::kNotRegular:
      file.problem = read.kind + ", not a regular file";
      return file;
    case common::BoundedFile::Problem::kTooLarge:
      file.problem = "larger than " + std::to_string(max_bytes) + " bytes";
      return file;
    case common::BoundedFile::Problem::kCannotOpen:
    case common::BoundedFile::Problem::kCannotRead:
      break;
  }
  file.problem = std::string("cannot be read (") + std::strerror(read.error_number) + ")";
  return file;
}

}  // namespace

std::vector<SubfolderFile> ReadSubfolderFiles(const Issue& issue,
                                              const std::vector<std::string>& paths,
                                              size_t max_bytes, size_t tail_bytes) {
  std::vector<SubfolderFile> files(paths.size());
  // The archive's member paths (in lower case) that are wanted, each with the paths it answers.
  std::map<std::string, std::vector<size_t>> members;
  for (size_t i = 0; i < paths.size(); ++i) {
    const std::string inside = InsidePath(paths[i]);
    if (inside.empty()) {
      files[i].problem = "is not a path inside the issue's folder; not read";
    } else if (!issue.files) {
      files[i] = ReadOnDisk(issue.directory, inside, max_bytes, tail_bytes);
    } else {
      const std::string member = issue.folder.empty() ? inside : issue.folder + "/" + inside;
      // Requests that differ only in case share one key, and each of their indexes gets the same
      // member's answer.
      members[common::AsciiLower(member)].push_back(i);
      // Stands until the pass meets the member, and so remains for one the archive does not have.
      files[i].problem = "no such file";
    }
  }
  if (members.empty()) return files;
  // The first member of a path is the one read, as an archive's reader would find it.
  std::map<std::string, bool> seen;
  const auto wanted = [&](const std::string& member) {
    const std::string key = common::AsciiLower(NormalPath(member));
    // The count is tested first, so members nobody asked for add no entry to `seen`.
    return members.count(key) != 0 && !seen[key];
  };
  const auto answer = [&](const std::string& member,
                          const std::function<void(SubfolderFile&)>& put) {
    const std::string key = common::AsciiLower(NormalPath(member));
    // Set for a member that failed as well, so a later one of the same path does not replace the
    // reason.
    seen[key] = true;
    for (const size_t i : members[key]) put(files[i]);
  };
  std::string error;
  const bool read_through = ForEachArchiveMember(
      issue.archive, wanted, max_bytes,
      [&](const std::string& member, const std::vector<uint8_t>& bytes) {
        // With 1000 bytes and a tail of 128, the first 872 are skipped; a tail of 0 or one at
        // least as long as the member keeps everything.
        const size_t skipped =
            tail_bytes > 0 && bytes.size() > tail_bytes ? bytes.size() - tail_bytes : 0;
        answer(member, [&](SubfolderFile& file) {
          file.bytes.emplace(bytes.begin() + static_cast<std::ptrdiff_t>(skipped), bytes.end());
          file.problem.clear();
        });
      },
      [&](const std::string& member, const std::string& reason) {
        answer(member, [&](SubfolderFile& file) { file.problem = reason; });
      },
      error);
  if (!read_through) {
    for (auto& [member, indexes] : members) {
      for (const size_t i : indexes) {
        // Answers given before the pass broke off are kept. For a member not met by then, "no such
        // file" would be a guess, so the archive's error takes its place.
        if (!files[i].bytes && !seen[member]) {
          files[i].problem = error.empty() ? "the archive cannot be read on" : error;
        }
      }
    }
  }
  return files;
}

}  // namespace emag::issue
