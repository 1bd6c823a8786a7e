/*
 * Opens a directory or an archive as one issue and reads files from it by name. OpenIssue tells
 * the two forms apart; for either, the paths are listed and Chosen has ChooseIssue pick the
 * folder. A directory issue keeps its path and is read from disk at each request, while an archive
 * issue carries its files in memory, and ReadIssueFile picks the way by whether `files` is set.
 * ReadArchiveMember joins both steps for a single member.
 */
#include "src/issue/issue.h"

#include <algorithm>
#include <cstring>
#include <system_error>

#include "src/common/ascii.h"
#include "src/common/bounded_file.h"
#include "src/common/visible_text.h"
#include "src/issue/archive.h"
#include "src/issue/frame_lines.h"

namespace emag::issue {

namespace fs = std::filesystem;

namespace {

// The message names the path and members of the archive, which may hold anything: it is shown
// with their control characters visible.
OpenResult Failure(const std::string& error, int status = 1) {
  OpenResult result;
  result.error = common::VisibleText(error);
  result.status = status;
  return result;
}

}  // namespace

// Appends to `paths` without clearing it, so that one list can gather a directory and its
// subfolders. Names read before a failure stay in the list. An entry whose kind cannot be told is
// skipped.
bool ListDirectory(const fs::path& dir, const std::string& prefix, std::vector<std::string>& paths,
                   std::string& error) {
  std::error_code fs_error;
  fs::directory_iterator entries(dir, fs_error);
  for (auto it = entries; !fs_error && it != fs::directory_iterator(); it.increment(fs_error)) {
    std::error_code kind_error;
    if (it->is_regular_file(kind_error)) paths.push_back(prefix + it->path().filename().string());
  }
  if (fs_error) {
    error = common::VisibleText(dir.string()) + ": cannot read the directory (" +
            fs_error.message() + ")";
    return false;
  }
  return true;
}

namespace {

// On success the result holds neither an error nor an issue, only `folder` is set, and the caller
// builds the issue itself. Callers therefore test `error`, not `issue`. For a pack the failure
// also carries the issues to choose from.
OpenResult Chosen(const std::string& name, const std::vector<std::string>& paths,
                  const OpenOptions& options, std::string& folder) {
  ChooseOptions choose;
  choose.folder = options.folder;
  choose.how_to_name = options.how_to_name;
  const Choice choice = ChooseIssue(name, paths, choose);
  if (choice.kind != Choice::Kind::kIssue) {
    OpenResult failure = Failure(choice.message, choice.status);
    if (choice.kind == Choice::Kind::kPack) failure.pack_issues = choice.issues;
    return failure;
  }
  folder = choice.folder;
  return {};
}

OpenResult OpenDirectory(const fs::path& path, const OpenOptions& options) {
  const std::string name = path.string();
  std::vector<std::string> paths;
  std::string error;
  if (!ListDirectory(path, "", paths, error)) return Failure(error);
  const bool top_holds_dat =
      std::any_of(paths.begin(), paths.end(), [](const std::string& p) { return IsDatName(p); });
  // With DAT files at the top and no folder named, the subfolders are not listed, so the rule sees
  // the top's files alone. A named folder has them listed even then, since it may be one of them.
  if (options.look_in_subfolders && (!top_holds_dat || !options.folder.empty())) {
    std::error_code fs_error;
    fs::directory_iterator entries(path, fs_error);
    for (auto it = entries; !fs_error && it != fs::directory_iterator(); it.increment(fs_error)) {
      std::error_code kind_error;
      if (!it->is_directory(kind_error)) continue;
      // A subfolder that cannot be read holds no issue emag can open.
      std::string ignored;
      // The prefix gives paths the form they have in an archive, such as "sub/x.dat", so that one
      // rule serves both. The search goes one level down.
      ListDirectory(it->path(), it->path().filename().string() + "/", paths, ignored);
    }
    if (fs_error) return Failure(name + ": cannot read the directory (" + fs_error.message() + ")");
  }
  std::string chosen;
  OpenResult picked = Chosen(name, paths, options, chosen);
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
  std::vector<ScannedMember> members;
  std::string error;
  ScanLimits limits;
  // This bounds each member by itself; the sum over the issue's files is checked further down,
  // once its folder is known.
  limits.max_member_bytes = options.max_archive_bytes;
  limits.also_keep = options.also_keep;
  // With an issue named, the rule can choose only a folder whose path or last part is that
  // name in some case: the files of the pack's other issues are passed over, not kept.
  if (!options.folder.empty()) {
    const std::string wanted = common::AsciiLower(options.folder);
    limits.in_folder = [wanted](const std::string& folder) {
      return common::AsciiLower(folder) == wanted || common::AsciiLower(BaseName(folder)) == wanted;
    };
  }
  if (!ScanArchive(path, limits, members, error)) return Failure(name + ": " + error);
  std::vector<std::string> paths;
  // Runs parallel to `paths`: an index FilesIn gives for a path also finds its member here. The
  // pointers lead into `members`, which must not grow or shrink after this loop.
  std::vector<const ScannedMember*> regular;
  for (const ScannedMember& member : members) {
    if (!member.regular) continue;
    paths.push_back(member.path);
    regular.push_back(&member);
  }
  std::string chosen;
  OpenResult picked = Chosen(name, paths, options, chosen);
  if (!picked.error.empty()) return picked;
  // The issue's files: those of its folder that were kept. Its DAT files, its frame file and
  // the header that names count toward the bound; other files of the folder are kept for
  // tools that look at them but never refuse the issue.
  std::vector<File> files;
  // Runs parallel to `files`, so that an index from FindName serves for both.
  std::vector<std::string> names;
  for (const size_t i : FilesIn(paths, chosen)) {
    const ScannedMember& member = *regular[i];
    const std::string base = BaseName(member.path);
    const bool used = IsDatName(base) || common::AsciiLower(base) == kFrameFileName ||
                      common::AsciiLower(base) == common::AsciiLower(options.also_keep);
    // A damaged file refuses the issue only if it is a DAT file, the frame file or the one the
    // caller asked to keep; another is left out of the issue.
    if (!member.problem.empty()) {
      if (used) return Failure(name + ": " + member.path + ": " + member.problem);
      continue;
    }
    if (!member.content) continue;
    files.push_back({base, member.content});
    names.push_back(base);
  }
  uint64_t total = 0;
  std::vector<bool> counted(files.size(), false);
  // Adds a file to the total once, however often it is asked for: a header named on two `header`
  // lines counts a single time. False means the total has passed the bound. With a bound of 10
  // MiB, files of 6 and 5 MiB fail at the second, which the message then names.
  const auto count = [&](size_t i) {
    if (counted[i]) return true;
    counted[i] = true;
    total += files[i].content->size();
    return total <= options.max_archive_bytes;
  };
  const auto over = [&](size_t i) {
    return Failure(name + ": " + (chosen.empty() ? "" : chosen + "/") + files[i].name +
                   ": the issue's files would hold more than the " +
                   std::to_string(options.max_archive_bytes >> 20) +
                   " MiB emag reads from an archive");
  };
  for (size_t i = 0; i < files.size(); ++i) {
    const std::string lower = common::AsciiLower(files[i].name);
    if ((IsDatName(lower) || lower == kFrameFileName) && !count(i)) return over(i);
  }
  // The header's name is known only from the frame file's text, so headers are counted after the
  // DAT files and the frame file. A header that is not among the files is passed over here.
  if (const size_t frame = FindName(names, kFrameFileName); frame != std::string::npos) {
    const std::vector<uint8_t>& text = *files[frame].content;
    for (const std::string& named : FrameFileNames(
             std::string_view(reinterpret_cast<const char*>(text.data()), text.size()))) {
      const size_t at = FindName(names, named);
      if (at != std::string::npos && !count(at)) return over(at);
    }
  }
  Issue issue;
  // An issue of a pack is named "pack.zip:a", where a directory's would be "pack/a".
  issue.name = chosen.empty() ? name : name + ":" + chosen;
  issue.files = std::move(files);
  issue.archive = path;
  issue.folder = chosen;
  OpenResult result;
  result.issue = std::move(issue);
  return result;
}

}  // namespace

OpenResult OpenIssue(const fs::path& path, const OpenOptions& options) {
  std::error_code error;
  // This follows symbolic links, so a link to a directory or an archive opens as what it points
  // to.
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

// Resolves the links in both paths and compares the results; a path that cannot be resolved counts
// as leading out. From "/a/b", the target "/a/c" is "../c", whose first part is "..", so it leads
// out, while "/a/b/x" is "x" and stays in. Whole parts are compared, so a file named "..x" is
// inside. An empty result means that no relative path exists.
bool LeadsOutOf(const fs::path& folder, const fs::path& path) {
  std::error_code error;
  const fs::path canonical_folder = fs::weakly_canonical(folder, error);
  if (error) return true;
  const fs::path target = fs::weakly_canonical(path, error);
  if (error) return true;
  const fs::path inside = target.lexically_relative(canonical_folder);
  return inside.empty() || *inside.begin() == "..";
}

// Looks at the last part of `path` itself without following it; anything but a symbolic link gives
// false and is not resolved.
bool LinksOutOf(const fs::path& folder, const fs::path& path) {
  std::error_code error;
  return fs::is_symlink(fs::symlink_status(path, error)) && LeadsOutOf(folder, path);
}

std::vector<std::string> LinksOutOfFolder(const fs::path& folder) {
  std::vector<std::string> names;
  std::error_code error;
  fs::directory_iterator entries(folder, error);
  for (auto it = entries; !error && it != fs::directory_iterator(); it.increment(error)) {
    if (LinksOutOf(folder, it->path())) names.push_back(it->path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

// Nothing is returned in two cases that callers must tell apart. A file that is not there, or a
// directory that cannot be listed, leaves `error` as it was; a file that is found but refused sets
// it. `error` should therefore be empty on entry. `actual_name` is set once a file is found, even
// if reading it then fails.
std::optional<std::vector<uint8_t>> ReadIssueFile(const Issue& issue, std::string_view name,
                                                  size_t max_bytes, std::string& error,
                                                  std::string* actual_name, std::string* reason) {
  // The problem is said once, after the file's name.
  const auto fail = [&](const std::string& shown, const std::string& why) {
    error = shown + ": " + why;
    if (reason != nullptr) *reason = why;
    return std::nullopt;
  };
  const std::string wanted = common::AsciiLower(name);
  if (issue.files) {
    for (const File& file : *issue.files) {
      if (common::AsciiLower(file.name) != wanted) continue;
      if (actual_name != nullptr) *actual_name = file.name;
      if (file.content->size() > max_bytes) {
        return fail(common::VisibleText(issue.name + ":" + file.name),
                    "larger than " + std::to_string(max_bytes) + " bytes");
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
  // A case-sensitive file system may hold several spellings of the name. The first in byte order
  // is taken, whatever order the directory lists them in: "FRAME.INI" comes before "frame.ini".
  std::sort(spellings.begin(), spellings.end());
  if (actual_name != nullptr) *actual_name = spellings[0];
  const fs::path path = issue.directory / spellings[0];
  const std::string shown = common::VisibleText((issue.directory / spellings[0]).string());
  // Tested before the file is opened, since opening would follow the link.
  if (LinksOutOf(issue.directory, path)) {
    return fail(shown, "a symbolic link out of the issue's folder; not read");
  }
  // Opened without blocking, so a FIFO under the name cannot hold the start up.
  common::BoundedFile file = common::ReadBoundedFile(path.string(), max_bytes);
  switch (file.problem) {
    case common::BoundedFile::Problem::kNone:
      return std::vector<uint8_t>(file.content->begin(), file.content->end());
    case common::BoundedFile::Problem::kNotRegular:
      return fail(shown, file.kind + ", not a regular file");
    case common::BoundedFile::Problem::kTooLarge:
      return fail(shown, "larger than " + std::to_string(max_bytes) + " bytes");
    case common::BoundedFile::Problem::kCannotOpen:
    case common::BoundedFile::Problem::kCannotRead:
      break;
  }
  return fail(shown, std::string("cannot be read (") + std::strerror(file.error_number) + ")");
}

bool IsArchive(const fs::path& path) {
  std::error_code error;
  return fs::is_regular_file(path, error) && IsReadableArchive(path);
}

// Opens the member's folder as an issue, then reads the member from it by its last part. A folder
// the rule does not accept as an issue thus fails here too, with the rule's own message.
std::optional<std::vector<uint8_t>> ReadArchiveMember(const fs::path& archive,
                                                      const std::string& member, size_t max_bytes,
                                                      std::string& error) {
  const std::string path = NormalPath(member);
  OpenOptions options;
  options.folder = FolderOf(path);
  // `max_bytes` is meant for the one member; the whole issue keeps at least its usual bound, or a
  // small `max_bytes` would refuse it for its DAT files.
  options.max_archive_bytes = std::max<uint64_t>(max_bytes, kMaxIssueBytes);
  options.how_to_name = "PATH:ISSUE/" + BaseName(path);
  // Marks the member as used, so that a problem with it is reported rather than passed over.
  options.also_keep = BaseName(path);
  OpenResult opened = OpenIssue(archive, options);
  if (!opened.issue) {
    error = opened.error;
    return std::nullopt;
  }
  auto bytes = ReadIssueFile(*opened.issue, BaseName(path), max_bytes, error);
  // An error still empty means the name was not found, which ReadIssueFile leaves to its caller to
  // say.
  if (!bytes && error.empty()) error = opened.issue->name + ": no " + BaseName(path) + " in it";
  return bytes;
}

}  // namespace emag::issue
