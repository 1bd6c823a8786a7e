#include "tools/emag-dat/issue.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <system_error>

#include "src/data/catalogue.h"
#include "tools/emag-dat/cli.h"
#include "tools/emag-dat/dat_scan.h"
#include "tools/emag-dat/files.h"
#include "tools/emag-dat/text.h"

namespace emag::dat {

namespace fs = std::filesystem;

namespace {

constexpr const char* kMenuFiles[] = {"int-art.dat", "bbs-pack.dat", "top20.dat", "about.dat"};

// The file in `folder` whose name is `name` in any case, as DOS finds it; empty if none.
fs::path FindInFolder(const fs::path& folder, const std::string& name) {
  std::error_code ec;
  fs::path found;
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    if (Lowercase(it->path().filename().string()) != name) continue;
    // An exact match wins over one in another case, as on a file system that keeps both.
    if (found.empty() || it->path().filename() == name) found = it->path();
  }
  return found;
}

// Reads the section's file and makes an item of each of `records` (record numbers with
// their labels; an empty label takes the record's title). With no list, every record.
void Fill(IssueSection& section, const std::vector<std::pair<int, std::string>>& records,
          size_t limit) {
  if (section.path.empty()) {
    section.problem = section.file_name + " is not in this issue";
    return;
  }
  try {
    section.bytes = ReadInputFile(section.path);
  } catch (const std::exception& e) {
    section.problem = e.what();
    return;
  }
  const std::vector<uint8_t>& bytes = section.bytes;
  const DatScan scan = ScanDat(bytes.data(), bytes.size());
  std::vector<std::pair<int, std::string>> wanted = records;
  if (wanted.empty()) {
    for (size_t n = 1; n <= scan.records.size() && n <= limit; ++n) {
      wanted.emplace_back(static_cast<int>(n), "");
    }
    if (scan.records.size() > limit) {
      section.unshown_records = static_cast<int>(scan.records.size() - limit);
    }
  }
  for (const auto& [number, label] : wanted) {
    IssueItem item;
    item.record = number;
    item.label = label;
    if (static_cast<size_t>(number) <= scan.records.size()) {
      if (item.label.empty()) item.label = scan.records[static_cast<size_t>(number) - 1].title;
      try {
        item.payload = RecordOf(section.path, bytes, scan, number);
      } catch (const std::exception& e) {
        item.problem = e.what();
      }
    } else {
      item.problem = Where(section.path) + "has no record " + std::to_string(number);
    }
    section.items.push_back(std::move(item));
  }
}

}  // namespace

void ReportUnreadable(const Issue& issue) {
  for (const IssueSection& section : issue.sections) {
    if (!section.problem.empty() && !section.path.empty()) {
      std::fprintf(stderr, "emag-dat: warning: %s\n", section.problem.c_str());
    }
    for (const IssueItem& item : section.items) {
      if (!item.payload) std::fprintf(stderr, "emag-dat: warning: %s\n", item.problem.c_str());
    }
  }
}

std::vector<fs::path> Issue::Files() const {
  std::vector<fs::path> files;
  for (const IssueSection& s : sections) {
    if (!s.path.empty()) files.push_back(s.path);
  }
  return files;
}

Issue LoadIssue(const fs::path& path) {
  Issue issue;
  std::error_code ec;
  const fs::path absolute = fs::absolute(path, ec);
  issue.name =
      (absolute.filename().empty() ? absolute.parent_path() : absolute).filename().string();
  if (!fs::is_directory(path, ec)) {
    IssueSection section;
    section.file_name = path.filename().string();
    section.role = RoleOf(section.file_name);
    section.heading = "|0F" + ToCp437(path.filename().string());
    section.path = path;
    Fill(section, {}, SIZE_MAX);
    if (!section.problem.empty()) throw InputError(section.problem);
    issue.sections.push_back(std::move(section));
    return issue;
  }

  const auto add = [&](const std::string& file_name, const std::string& heading,
                       const std::vector<std::pair<int, std::string>>& records) {
    IssueSection section;
    section.file_name = file_name;
    section.role = RoleOf(file_name);
    section.heading = heading;
    section.path = FindInFolder(path, file_name);
    Fill(section, records, data::kMaxMenuItems);
    issue.sections.push_back(std::move(section));
  };
  add("misc.dat", "|0Fi|07ntro and exit", {{1, "intro"}, {2, "exit screen"}});
  add("intrface.dat", "|0Fi|07nterface", {{1, "interface 1"}, {2, "interface 2"}});
  for (size_t m = 0; m < 4; ++m) {
    add(kMenuFiles[m], std::string(data::MenuTitles[2 * m]), {});
  }
  if (issue.Files().empty()) {
    throw InputError(Where(path) +
                     "holds none of the six DAT files of an issue (misc.dat, intrface.dat, "
                     "int-art.dat, bbs-pack.dat, top20.dat, about.dat)");
  }
  return issue;
}

}  // namespace emag::dat
