#include "tools/emag-dat/dat_sources.h"

#include <algorithm>
#include <exception>
#include <string_view>
#include <system_error>

#include "src/common/ascii.h"
#include "src/issue/archive.h"
#include "tools/emag-dat/cli.h"

namespace emag::dat {

namespace fs = std::filesystem;

namespace {

using Visit = std::function<void(const DatSource&)>;
using Problem = std::function<void(const std::string&)>;

bool EndsWith(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Every file is read into the one buffer of the walk.
void ReadOne(const fs::path& file, common::ReadBuffer& buffer, const Visit& visit,
             const Problem& problem) {
  DatSource source;
  source.name = file.string();
  try {
    ReadInputFile(file, buffer);
  } catch (const std::exception& e) {
    problem(e.what());
    return;
  }
  source.data = buffer.data();
  source.size = buffer.size();
  visit(source);
}

void ReadArchive(const fs::path& archive, const Visit& visit, const Problem& problem) {
  const std::string shown = archive.string();
  if (!issue::IsReadableArchive(archive)) {
    const std::string format = issue::UnreadableArchiveFormat(archive);
    problem(shown + (format.empty() ? ": not an archive emag-dat can read"
                                    : ": an " + format + " archive, which emag-dat cannot read"));
    return;
  }
  DatSource source;
  std::string error;
  const bool whole = issue::ForEachArchiveMember(
      archive, [](const std::string& member) { return IsDatName(issue::BaseName(member)); },
      kMaxInputBytes,
      [&](const std::string& member, const std::vector<uint8_t>& bytes) {
        source.name = shown + ":" + member;
        source.data = bytes.data();
        source.size = bytes.size();
        visit(source);
      },
      [&](const std::string& member, const std::string& reason) {
        problem(shown + ":" + member + ": " + reason);
      },
      error);
  if (!whole && !error.empty()) problem(shown + ": " + error);
}

void WalkFolder(const fs::path& folder, std::vector<DatPlace>& places) {
  std::error_code ec;
  fs::directory_iterator it(folder, ec), end;
  std::vector<fs::directory_entry> entries;
  for (; !ec && it != end; it.increment(ec)) entries.push_back(*it);
  if (ec) {
    places.push_back(
        {DatPlace::Kind::kProblem, folder, Where(folder) + "cannot be listed: " + ec.message()});
    return;
  }
  std::sort(entries.begin(), entries.end(),
            [](const fs::directory_entry& a, const fs::directory_entry& b) {
              return a.path().filename() < b.path().filename();
            });
  for (const fs::directory_entry& entry : entries) {
    if (entry.is_symlink(ec)) continue;
    if (entry.is_directory(ec)) {
      WalkFolder(entry.path(), places);
    } else if (!entry.is_regular_file(ec)) {
      continue;
    } else if (IsDatName(entry.path())) {
      places.push_back({DatPlace::Kind::kFile, entry.path(), {}});
    } else if (IsArchiveName(entry.path())) {
      places.push_back({DatPlace::Kind::kArchive, entry.path(), {}});
    }
  }
}

}  // namespace

bool IsDatName(const fs::path& name) {
  return common::AsciiLower(name.extension().string()) == ".dat";
}

bool IsArchiveName(const fs::path& name) {
  const std::string lower = common::AsciiLower(name.filename().string());
  for (const std::string_view end : {".zip", ".lzh", ".lha", ".rar", ".7z", ".cab", ".tar", ".tgz",
                                     ".tbz", ".tbz2", ".txz", ".tlz", ".tzst", ".taz"}) {
    if (EndsWith(lower, end)) return true;
  }
  // A tar file under any compression: NAME.tar.gz, NAME.tar.bz2, NAME.tar.xz, ...
  const size_t last_dot = lower.rfind('.');
  return last_dot != std::string::npos && EndsWith(lower.substr(0, last_dot), ".tar");
}

std::vector<DatPlace> ListDatPlaces(const fs::path& path) {
  std::vector<DatPlace> places;
  std::error_code ec;
  const fs::file_status status = fs::status(path, ec);
  if (fs::is_directory(status)) {
    WalkFolder(path, places);
  } else if (fs::is_regular_file(status) && !IsDatName(path) &&
             (IsArchiveName(path) || issue::IsReadableArchive(path) ||
              !issue::UnreadableArchiveFormat(path).empty())) {
    // A DAT file's first byte is its first title's length, 0 to 19, which no archive starts
    // with.
    places.push_back({DatPlace::Kind::kArchive, path, {}});
  } else {
    // A DAT file whatever its name, or a member of an archive, "PACK.zip:int-art.dat"; what
    // is neither, the reading names.
    places.push_back({DatPlace::Kind::kFile, path, {}});
  }
  return places;
}

void ReadDatPlace(const DatPlace& place, common::ReadBuffer& buffer, const Visit& visit,
                  const Problem& problem) {
  switch (place.kind) {
    case DatPlace::Kind::kFile:
      ReadOne(place.path, buffer, visit, problem);
      break;
    case DatPlace::Kind::kArchive:
      ReadArchive(place.path, visit, problem);
      break;
    case DatPlace::Kind::kProblem:
      problem(place.problem);
      break;
  }
}

void ForEachDatFile(const fs::path& path, const Visit& visit, const Problem& problem) {
  common::ReadBuffer buffer;
  for (const DatPlace& place : ListDatPlaces(path)) ReadDatPlace(place, buffer, visit, problem);
}

}  // namespace emag::dat
