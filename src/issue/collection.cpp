/*
 * Walks a folder tree depth first and turns what it finds into entries, each an issue or a path
 * with its problem. Walk adds a folder that directly holds DAT files and hands the archives in it
 * to AddArchive, which scans their names and lets ChooseIssue decide between one issue, a pack and
 * a problem. Both append to the one vector ListCollection creates, so the order of the calls is
 * the order of the result.
 */
#include "src/issue/collection.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <system_error>

#include "src/common/ascii.h"
#include "src/common/visible_text.h"
#include "src/issue/archive.h"
#include "src/issue/issue.h"
#include "src/issue/rule.h"

namespace emag::issue {

namespace fs = std::filesystem;

namespace {

// Names an archive of the time goes by, so that one libarchive does not recognise (damaged,
// or of a format it cannot read) is reported rather than passed over.
bool HasArchiveName(const fs::path& path) {
  static constexpr std::array<std::string_view, 9> kSuffixes = {
      ".zip", ".lzh", ".lha", ".rar", ".7z", ".arj", ".tar", ".tgz", ".cab"};
  // The last extension alone counts: "x.tar.gz" gives ".gz", which is not listed, so that file is
  // taken up only if IsReadableArchive accepts it.
  const std::string ext = common::AsciiLower(path.extension().string());
  return std::find(kSuffixes.begin(), kSuffixes.end(), ext) != kSuffixes.end();
}

void AddArchive(const fs::path& path, std::vector<CollectionEntry>& entries) {
  const std::string shown = common::VisibleText(path.string());
  if (!IsReadableArchive(path)) {
    const std::string format = UnreadableArchiveFormat(path);
    entries.push_back(
        {path, "",
         shown + (format.empty() ? ": not an archive emag can read"
                                 : ": an " + format + " archive, which emag cannot read")});
    return;
  }
  ScanLimits limits;
  // Only the names are needed here: nothing is kept.
  limits.in_folder = [](const std::string&) { return false; };
  std::vector<ScannedMember> members;
  std::string error;
  if (!ScanArchive(path, limits, members, error)) {
    entries.push_back({path, "", shown + ": " + (error.empty() ? "cannot be read" : error)});
    return;
  }
  std::vector<std::string> paths;
  for (const ScannedMember& member : members) {
    if (member.regular) paths.push_back(NormalPath(member.path));
  }
  const Choice choice = ChooseIssue(path.string(), paths);
  if (choice.kind == Choice::Kind::kIssue) {
    entries.push_back({path, "", ""});
  } else if (choice.kind == Choice::Kind::kPack) {
    // The entries of a pack share its path and differ in the folder.
    for (const std::string& folder : choice.issues) entries.push_back({path, folder, ""});
  } else {
    entries.push_back({path, "", choice.message});
  }
}

void Walk(const fs::path& dir, std::vector<CollectionEntry>& entries, int depth) {
  // A chain of folders this deep is a loop of links or a mistake, not an archive's layout.
  if (depth > 32) return;
  std::vector<fs::path> folders;
  std::vector<fs::path> files;
  std::error_code ec;
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
    // Kept apart from `ec`, so that an entry whose kind cannot be told is skipped without ending
    // the listing.
    std::error_code kind;
    if (it->is_directory(kind)) {
      folders.push_back(it->path());
    } else if (it->is_regular_file(kind)) {
      files.push_back(it->path());
    }
  }
  // A failure partway drops the names gathered so far: the folder becomes one problem entry and
  // its subfolders are not walked.
  if (ec) {
    entries.push_back(
        {dir, "", common::VisibleText(dir.string()) + ": cannot be read (" + ec.message() + ")"});
    return;
  }
  // A directory is listed in no particular order; sorting makes the result repeatable.
  std::sort(folders.begin(), folders.end());
  std::sort(files.begin(), files.end());
  if (std::any_of(files.begin(), files.end(),
                  [](const fs::path& f) { return IsDatName(f.filename().string()); })) {
    entries.push_back({dir, "", ""});
  }
  for (const fs::path& file : files) {
    if (IsDatName(file.filename().string())) continue;
    // The name is tested first, so a damaged "x.zip" still reaches AddArchive, which reports it.
    if (HasArchiveName(file) || IsReadableArchive(file)) AddArchive(file, entries);
  }
  for (const fs::path& folder : folders) Walk(folder, entries, depth + 1);
}

}  // namespace

std::vector<CollectionEntry> ListCollection(const fs::path& root) {
  std::vector<CollectionEntry> entries;
  Walk(root, entries, 0);
  return entries;
}

}  // namespace emag::issue
