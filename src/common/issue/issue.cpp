#include "src/common/issue/issue.h"

#include <algorithm>
#include <map>
#include <set>
#include <system_error>

#include "src/common/ascii.h"
#include "src/common/bounded_file.h"
#include "src/common/issue/archive.h"

namespace emag::issue {

namespace fs = std::filesystem;

namespace {

OpenResult Failure(std::string error, int status = 1) {
  OpenResult result;
  result.error = std::move(error);
  result.status = status;
  return result;
}

std::string NoDatFiles(const std::string& name) {
  return name + ": no issue here (none of " + DatNameList() + ")";
}

std::string SeveralIssues(const std::string& path, const std::vector<std::string>& folders,
                          const std::string& how_to_name) {
  std::string list;
  for (size_t i = 0; i < folders.size(); ++i) list += (i == 0 ? "" : ", ") + folders[i];
  std::string how = how_to_name;
  if (how.empty()) {
    return path + " holds " + std::to_string(folders.size()) + " issues: " + list +
           "; open one with emag " + path + " ISSUE (e.g. emag " + path + " " + folders[0] + ")";
  }
  if (const size_t at = how.find("PATH"); at != std::string::npos) how.replace(at, 4, path);
  return path + " holds " + std::to_string(folders.size()) + " issues: " + list + "; name one as " +
         how;
}

// Whether the folder names `wanted`: the same path, or (for a folder deeper down) the same
// last component, in any case.
bool FolderMatches(const std::string& folder, const std::string& wanted) {
  const std::string a = common::AsciiLower(folder);
  const std::string b = common::AsciiLower(wanted);
  return a == b || common::AsciiLower(BaseName(folder)) == b;
}

// Picks the issue's folder among those holding DAT files ("" for the top).
OpenResult PickFolder(const std::string& path, const std::vector<std::string>& folders,
                      const OpenOptions& options, std::string& chosen) {
  const std::string& wanted = options.folder;
  if (!wanted.empty()) {
    std::vector<std::string> matches;
    for (const std::string& folder : folders) {
      if (!folder.empty() && FolderMatches(folder, wanted)) matches.push_back(folder);
    }
    if (matches.size() == 1) {
      chosen = matches[0];
      return {};
    }
    if (matches.empty()) return Failure(path + ": no issue " + wanted + " in it");
    return Failure(SeveralIssues(path, matches, options.how_to_name), 2);
  }
  if (std::find(folders.begin(), folders.end(), "") != folders.end()) {
    chosen = "";
    return {};
  }
  if (folders.size() == 1) {
    chosen = folders[0];
    return {};
  }
  if (folders.empty()) return Failure(NoDatFiles(path));
  return Failure(SeveralIssues(path, folders, options.how_to_name), 2);
}

bool HoldsDatFiles(const fs::path& dir) {
  std::error_code error;
  fs::directory_iterator entries(dir, error);
  if (error) return false;
  for (auto it = entries; it != fs::directory_iterator(); it.increment(error)) {
    if (error) return false;
    if (IsDatName(it->path().filename().string()) && it->is_regular_file(error)) return true;
  }
  return false;
}

OpenResult OpenDirectory(const fs::path& path, const OpenOptions& options) {
  const std::string name = path.string();
  std::vector<std::string> folders;
  if (HoldsDatFiles(path)) folders.push_back("");
  if (options.look_in_subfolders && (folders.empty() || !options.folder.empty())) {
    std::error_code error;
    fs::directory_iterator entries(path, error);
    if (error) return Failure(name + ": cannot read the directory (" + error.message() + ")");
    for (auto it = entries; it != fs::directory_iterator(); it.increment(error)) {
      if (error) break;
      if (it->is_directory(error) && HoldsDatFiles(it->path())) {
        folders.push_back(it->path().filename().string());
      }
    }
    std::sort(folders.begin(), folders.end());
  }
  std::string chosen;
  OpenResult picked = PickFolder(name, folders, options, chosen);
  if (!picked.error.empty()) return picked;
  Issue issue;
  issue.directory = chosen.empty() ? path : path / chosen;
  issue.name = chosen.empty() ? name : (path / chosen).string();
  OpenResult result;
  result.issue = std::move(issue);
  return result;
}

OpenResult OpenArchive(const fs::path& path, const OpenOptions& options) {
  const std::string name = path.string();
  std::vector<ArchiveMember> members;
  std::string error;
  if (!ListArchive(path, members, error)) return Failure(name + ": " + error);
  std::set<std::string> with_dat;
  for (const ArchiveMember& member : members) {
    if (member.regular && IsDatName(BaseName(member.path))) with_dat.insert(FolderOf(member.path));
  }
  const std::vector<std::string> folders(with_dat.begin(), with_dat.end());
  std::string chosen;
  OpenResult picked = PickFolder(name, folders, options, chosen);
  if (!picked.error.empty()) return picked;
  std::vector<File> files;
  if (!ReadArchiveFolder(path, chosen, options.max_archive_bytes, files, error)) {
    return Failure(name + ": " + error);
  }
  Issue issue;
  issue.name = chosen.empty() ? name : name + ":" + chosen;
  issue.files = std::move(files);
  OpenResult result;
  result.issue = std::move(issue);
  return result;
}

}  // namespace

std::string DatNameList() {
  std::string list;
  for (size_t i = 0; i < kDatNames.size(); ++i) {
    list += i == 0 ? "" : (i + 1 == kDatNames.size() ? " and " : ", ");
    list += kDatNames[i];
  }
  return list;
}

bool IsDatName(std::string_view name) {
  const std::string lower = common::AsciiLower(name);
  return std::find(kDatNames.begin(), kDatNames.end(), lower) != kDatNames.end();
}

OpenResult OpenIssue(const fs::path& path, const OpenOptions& options) {
  std::error_code error;
  const fs::file_status status = fs::status(path, error);
  if (error || !fs::exists(status)) return Failure(path.string() + ": no such file or directory");
  if (fs::is_directory(status)) return OpenDirectory(path, options);
  if (!fs::is_regular_file(status)) {
    return Failure(path.string() + ": neither a directory nor an archive");
  }
  if (!IsReadableArchive(path)) {
    const std::string format = UnreadableArchiveFormat(path);
    if (!format.empty()) {
      return Failure(path.string() + ": an " + format +
                     " archive, which emag cannot read; unpack it and open the directory");
    }
    return Failure(path.string() + ": neither a directory nor an archive emag can read");
  }
  return OpenArchive(path, options);
}

std::optional<std::vector<uint8_t>> ReadIssueFile(const Issue& issue, std::string_view name,
                                                  size_t max_bytes, std::string& error,
                                                  std::string* actual_name) {
  const std::string wanted = common::AsciiLower(name);
  if (issue.files) {
    for (const File& file : *issue.files) {
      if (common::AsciiLower(file.name) != wanted) continue;
      if (actual_name != nullptr) *actual_name = file.name;
      if (file.content->size() > max_bytes) {
        error = issue.name + ": " + file.name + " is larger than " + std::to_string(max_bytes) +
                " bytes";
        return std::nullopt;
      }
      return *file.content;
    }
    return std::nullopt;
  }
  std::error_code fs_error;
  fs::directory_iterator entries(issue.directory, fs_error);
  if (fs_error) return std::nullopt;
  std::vector<std::string> spellings;
  for (auto it = entries; it != fs::directory_iterator(); it.increment(fs_error)) {
    if (fs_error) break;
    std::string entry = it->path().filename().string();
    if (common::AsciiLower(entry) == wanted) spellings.push_back(std::move(entry));
  }
  if (spellings.empty()) return std::nullopt;
  std::sort(spellings.begin(), spellings.end());
  if (actual_name != nullptr) *actual_name = spellings[0];
  const fs::path path = issue.directory / spellings[0];
  const std::string shown = (issue.directory / spellings[0]).string();
  // Opened without blocking, so a FIFO under the name cannot hold the start up.
  common::BoundedFile file = common::ReadBoundedFile(path.string(), max_bytes);
  switch (file.problem) {
    case common::BoundedFile::Problem::kNone:
      return std::vector<uint8_t>(file.content->begin(), file.content->end());
    case common::BoundedFile::Problem::kNotRegular:
      error = shown + ": not a regular file";
      break;
    case common::BoundedFile::Problem::kTooLarge:
      error = shown + " is larger than " + std::to_string(max_bytes) + " bytes";
      break;
    case common::BoundedFile::Problem::kCannotOpen:
    case common::BoundedFile::Problem::kCannotRead:
      error = shown + ": cannot be read";
      break;
  }
  return std::nullopt;
}

bool IsArchive(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error) && IsReadableArchive(path);
}

std::optional<std::vector<uint8_t>> ReadArchiveMember(const fs::path& archive,
                                                      const std::string& member, size_t max_bytes,
                                                      std::string& error) {
  std::string path = member;
  for (char& c : path) {
    if (c == '\\') c = '/';
  }
  OpenOptions options;
  options.folder = FolderOf(path);
  options.max_archive_bytes = std::max<uint64_t>(max_bytes, kMaxArchiveBytes);
  options.how_to_name = "PATH:ISSUE/" + BaseName(path);
  OpenResult opened = OpenIssue(archive, options);
  if (!opened.issue) {
    error = opened.error;
    return std::nullopt;
  }
  auto bytes = ReadIssueFile(*opened.issue, BaseName(path), max_bytes, error);
  if (!bytes && error.empty()) error = opened.issue->name + ": no " + BaseName(path) + " in it";
  return bytes;
}

}  // namespace emag::issue
