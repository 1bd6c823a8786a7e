#include "tools/emag-dat/dat_sources.h"

#include <algorithm>
#include <exception>
#include <system_error>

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
  if (ec) {
    problem(Where(path) + ec.message());
    return;
  }
  if (fs::is_directory(status)) {
    WalkFolder(path, visit, problem);
    return;
  }
  ReadOne(path, visit, problem);
}

}  // namespace emag::dat
