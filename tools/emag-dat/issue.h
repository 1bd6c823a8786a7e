// An issue as the reader presents it, for the commands that show all of it (sheet, site):
// the intro and exit screens, the two interface screens, and the four menus with their items,
// each item a record of its file.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "src/issue/build/dat_check.h"
#include "src/issue/issue.h"
#include "tools/emag-dat/dat_record.h"

namespace emag::dat {

struct IssueItem {
  std::string label;  // code page 437, pipe codes as the file has them
  int record = 0;     // from 1
  std::optional<RecordPayload> payload;
  std::string problem;  // why the record cannot be read, when there is no payload
};

struct IssueSection {
  std::string heading;  // code page 437 with pipe codes
  // One of the six names in lower case, as the reader opens it ("int-art.dat"), or the name of
  // a single file given.
  std::string file_name;
  DatRole role = DatRole::kOther;
  std::filesystem::path path;  // as found, in any case; empty when the issue lacks the file
  std::vector<uint8_t> bytes;  // the file as read
  std::string problem;         // the file is missing or cannot be read
  int unshown_records = 0;     // records of a menu file past the 20 the menu shows
  std::vector<IssueItem> items;
};

struct Issue {
  std::string name;  // the issue folder's, the archive's or the file's name
  std::vector<IssueSection> sections;
  std::filesystem::path archive;  // the archive the issue was read from, if it was
  // The issue's frame.ini and the header picture it names, as the reader finds them beside
  // the DAT files: each file's name and bytes.
  std::vector<std::pair<std::string, std::vector<uint8_t>>> frame_files;
  // The issue as the issue layer opened it, for reading its other files; none for a single
  // DAT file.
  std::optional<emag::issue::Issue> opened;

  std::vector<std::filesystem::path> Files() const;  // the files read: DAT files or the archive
};

// An issue's folder or archive, opened as emag opens it (a folder or an archive whose issue
// sits in one subfolder opens it; `folder` names one issue of a pack of several): the six
// files found by name in any case, in the order the reader shows them (intro and exit,
// interface, the four menus), a missing file a section with its problem. A single DAT file
// (or an archive's member, PACK.zip:int-art.dat): one section of all its records. Throws
// InputError when `path` is none of these, or holds none of the six files; a pack's message
// says to name one of its issues as `how_to_name` does ("emag-dat sheet PATH ISSUE").
// `also_keep` names a file of an archive's issue folder to keep besides those the reader uses.
Issue LoadIssue(const std::filesystem::path& path, const std::string& folder = "",
                const std::string& how_to_name = "", const std::string& also_keep = "");

// A warning on standard error for each record and file of `issue` that cannot be read.
void ReportUnreadable(const Issue& issue);

}  // namespace emag::dat
