#include "tools/emag-dat/dat_sources.h"

#include <algorithm>
#include <array>
#include <exception>
#include <map>
#include <string_view>
#include <system_error>

#include "src/common/issue/archive.h"
#include "src/common/issue/issue.h"
#include "tools/emag-dat/cli.h"

namespace emag::dat {

namespace fs = std::filesystem;

namespace {

void ReadOne(const fs::path& file, const std::function<void(const DatSource&)>& visit,
             const std::function<void(const std::string&)>& problem) {
  DatSource source;
  source.name = file.string();
  try {
    source.bytes = ReadInputFile(file);
  } catch (const std::exception& e) {
    problem(e.what());
    return;
  }
  visit(source);
}

// The endings of the archives that emag opens, as a folder's files are told apart by name.
bool IsArchiveName(const fs::path& name) {
  static constexpr std::array<std::string_view, 15> kEndings = {
      ".zip",    ".lzh",  ".lha", ".rar",     ".7z",  ".cab",    ".tar",    ".tgz",
      ".tar.gz", ".tbz2", ".tbz", ".tar.bz2", ".txz", ".tar.xz", ".tar.zst"};
  const std::string lower = Lowercase(name.filename().string());
  return std::any_of(kEndings.begin(), kEndings.end(), [&](std::string_view ending) {
    return lower.size() > ending.size() &&
           lower.compare(lower.size() - ending.size(), ending.size(), ending) == 0;
  });
}

// Every *.dat member of an archive, in the order of their paths, named ARCHIVE:MEMBER as
// every command reads a member.
void WalkArchive(const fs::path& archive, const std::function<void(const DatSource&)>& visit,
                 const std::function<void(const std::string&)>& problem) {
  std::vector<issue::ArchiveMember> members;
  std::string error;
  if (!issue::ListArchive(archive, members, error)) {
    problem(Where(archive) + error);
    return;
  }
  // The members of each folder, read folder by folder.
  std::map<std::string, std::vector<std::string>> folders;
  for (const issue::ArchiveMember& member : members) {
    if (member.regular && IsDatName(member.path)) {
      folders[issue::FolderOf(member.path)].push_back(member.path);
    }
  }
  for (auto& [folder, paths] : folders) {
    std::vector<issue::File> files;
    if (!issue::ReadArchiveFolder(archive, folder, issue::kMaxArchiveBytes, files, error)) {
      problem(archive.string() + ":" + error);
      continue;
    }
    std::sort(files.begin(), files.end(),
              [](const issue::File& a, const issue::File& b) { return a.name < b.name; });
    for (const issue::File& file : files) {
      if (!IsDatName(file.name) || !file.content) continue;
      DatSource source;
      source.name = archive.string() + ":" + (folder.empty() ? "" : folder + "/") + file.name;
      source.bytes = *file.content;
      visit(source);
    }
  }
}

void WalkFolder(const fs::path& folder, const std::function<void(const DatSource&)>& visit,
                const std::function<void(const std::string&)>& problem) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  std::vector<fs::directory_entry> entries;
  for (; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  if (ec) {
    problem(Where(folder) + "cannot be listed: " + ec.message());
    return;
  }
  std::sort(entries.begin(), entries.end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) {
              return a.path().filename() < b.path().filename();
            });
  for (const fs::directory_entry& entry : entries) {
    if (entry.is_symlink(ec)) continue;
    if (entry.is_directory(ec)) {
      WalkFolder(entry.path(), visit, problem);
    } else if (entry.is_regular_file(ec) && IsDatName(entry.path())) {
      ReadOne(entry.path(), visit, problem);
    } else if (entry.is_regular_file(ec) && IsArchiveName(entry.path())) {
      WalkArchive(entry.path(), visit, problem);
    }
  }
}

}  // namespace

bool IsDatName(const fs::path& name) {
  return Lowercase(name.extension().string()) == ".dat";
}

void ForEachDatFile(const fs::path& path, const std::function<void(const DatSource&)>& visit,
                    const std::function<void(const std::string&)>& problem) {
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory) {
    problem(Where(path) + ec.message());
    return;
  }
  if (fs::is_directory(status)) {
    WalkFolder(path, visit, problem);
    return;
  }
  // A file named *.dat is one whatever it holds; another may be an archive.
  if (!ec && !IsDatName(path) && issue::IsArchive(path)) {
    WalkArchive(path, visit, problem);
    return;
  }
  // Also "PACK.zip:FILE", a member of an archive, which every command reads as a file.
  ReadOne(path, visit, problem);
}

}  // namespace emag::dat
