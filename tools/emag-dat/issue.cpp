#include "tools/emag-dat/issue.h"

#include <cstdint>
#include <cstdio>
#include <exception>
#include <system_error>

#include "src/art/text.h"
#include "src/common/ascii.h"
#include "src/data/catalogue.h"
#include "src/issue/build/dat_scan.h"
#include "src/issue/frame_file.h"
#include "src/issue/issue.h"
#include "tools/emag-dat/cli.h"
#include "tools/emag-dat/files.h"

namespace emag::dat {

namespace fs = std::filesystem;

namespace {

// Makes an item of each of `records` (record numbers with their labels; an empty label takes
// the record's title) from the section's file, read into its bytes. With no list, every
// record.
void Fill(IssueSection& section, const std::vector<std::pair<int, std::string>>& records,
          size_t limit) {
  if (section.path.empty()) {
    section.problem = section.file_name + " is not in this issue";
    return;
  }
  if (!section.problem.empty()) return;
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
      PrintLine(stderr, "emag-dat: warning: %s", section.problem.c_str());
    }
    for (const IssueItem& item : section.items) {
      if (!item.payload) PrintLine(stderr, "emag-dat: warning: %s", item.problem.c_str());
    }
  }
}

std::vector<fs::path> Issue::Files() const {
  if (!archive.empty()) return {archive};
  std::vector<fs::path> files;
  for (const IssueSection& s : sections) {
    if (!s.path.empty()) files.push_back(s.path);
  }
  return files;
}

Issue LoadIssue(const fs::path& path, const std::string& folder, const std::string& how_to_name,
                const std::string& also_keep) {
  Issue issue;
  std::error_code ec;
  const bool whole_issue =
      fs::is_directory(path, ec) ||
      (common::AsciiLower(path.extension().string()) != ".dat" && emag::issue::IsArchive(path));
  if (!whole_issue) {
    if (!folder.empty()) {
      throw UsageError("ISSUE names an issue in a folder or an archive, and " + path.string() +
                       " is neither");
    }
    const fs::path absolute = fs::absolute(path, ec);
    issue.name =
        (absolute.filename().empty() ? absolute.parent_path() : absolute).filename().string();
    IssueSection section;
    section.file_name = path.filename().string();
    section.role = RoleOf(section.file_name);
    section.heading = "|0F" + ToCp437(path.filename().string());
    section.path = path;
    try {
      section.bytes = ReadInputFile(section.path);
    } catch (const std::exception& e) {
      throw InputError(e.what());
    }
    Fill(section, {}, SIZE_MAX);
    issue.sections.push_back(std::move(section));
    return issue;
  }

  emag::issue::OpenOptions options;
  options.folder = folder;
  options.how_to_name = how_to_name;
  options.also_keep = also_keep;
  emag::issue::OpenResult opened = emag::issue::OpenIssue(path, options);
  if (!opened.issue && !also_keep.empty()) {
    // The file kept besides is a help, never a reason to refuse the issue (an encrypted
    // member of that name, say).
    options.also_keep.clear();
    opened = emag::issue::OpenIssue(path, options);
  }
  if (!opened.issue) throw InputError(opened.error);
  const emag::issue::Issue& found = *opened.issue;
  if (found.files) {
    issue.archive = path;
    // "PACK.zip" for an issue at the archive's top, "PACK.zip:FOLDER" for one in a folder.
    const size_t colon = found.name.find(':', path.string().size());
    const std::string inner = colon == std::string::npos ? "" : found.name.substr(colon + 1);
    issue.name = inner.empty() ? path.filename().string() : fs::path(inner).filename().string();
  } else {
    const fs::path absolute = fs::absolute(found.directory, ec);
    issue.name =
        (absolute.filename().empty() ? absolute.parent_path() : absolute).filename().string();
  }

  const auto add = [&](const std::string& file_name, const std::string& heading,
                       const std::vector<std::pair<int, std::string>>& records) {
    IssueSection section;
    section.file_name = file_name;
    section.role = RoleOf(file_name);
    section.heading = heading;
    std::string error, spelled;
    std::optional<std::vector<uint8_t>> bytes =
        emag::issue::ReadIssueFile(found, file_name, kMaxInputBytes, error, &spelled);
    if (!spelled.empty()) {
      // As messages name it: FOLDER/INT-ART.DAT on disk, PACK.zip:FOLDER/INT-ART.DAT in an
      // archive, the member's path as the archive spells it.
      section.path =
          found.files ? fs::path(found.name +
                                 (found.name.size() > path.string().size() ? "/" : ":") + spelled)
                      : found.directory / spelled;
    }
    if (bytes) {
      section.bytes = std::move(*bytes);
    } else if (!error.empty()) {
      section.problem = error;
    }
    Fill(section, records, data::kMaxMenuItems);
    issue.sections.push_back(std::move(section));
  };
  // The six in the reader's order: misc.dat, intrface.dat, then the four menus' files.
  using emag::issue::kDatNames;
  add(std::string(kDatNames[0]), "|0Fi|07ntro and exit", {{1, "intro"}, {2, "exit screen"}});
  add(std::string(kDatNames[1]), "|0Fi|07nterface", {{1, "interface 1"}, {2, "interface 2"}});
  for (size_t m = 0; m < 4; ++m) {
    add(std::string(kDatNames[2 + m]), std::string(data::MenuTitles[2 * m]), {});
  }

  std::string error;
  const std::optional<std::vector<uint8_t>> frame = emag::issue::ReadIssueFile(
      found, emag::issue::kFrameFileName, emag::issue::kMaxFrameFileBytes, error);
  if (frame) {
    issue.frame_files.emplace_back(std::string(emag::issue::kFrameFileName), *frame);
    // The parser asks for the header picture by the name the file gives; problems with the
    // file are for 'check' to report.
    const emag::issue::ReadBeside read_beside = [&](const std::string& name,
                                                    std::string& read_error) {
      auto bytes =
          emag::issue::ReadIssueFile(found, name, emag::issue::kMaxHeaderFileBytes, read_error);
      if (bytes) issue.frame_files.emplace_back(name, *bytes);
      return bytes;
    };
    emag::issue::ParseFrameFile(
        std::string_view(reinterpret_cast<const char*>(frame->data()), frame->size()), read_beside,
        found.name);
  }
  issue.opened = found;
  return issue;
}

}  // namespace emag::dat
