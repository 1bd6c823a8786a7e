/*
 * Checks DAT files, or one whole issue in a folder or an archive, and prints each finding followed
 * by a line of totals. RunCheck chooses between the two by its first operand. Either way the bytes
 * of a DAT file end up in CheckBytes, which scans them, checks them by the file's role and reports
 * in record order. One Tally is handed by reference through these steps, and its error count
 * decides the exit status.
 */
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "src/common/ascii.h"
#include "src/issue/build/dat_check.h"
#include "src/issue/issue.h"
#include "src/issue/issue_frame.h"
#include "tools/emag-dat/commands.h"

namespace emag::dat {

namespace fs = std::filesystem;

const char kCheckHelp[] =
    "usage: emag-dat check FILE.dat...\n"
    "       emag-dat check PATH [ISSUE]\n"
    "\n"
    "Everything 'list' notes, and what the reader does with each record, by the file's name:\n"
    "misc.dat (the intro and the exit screen), intrface.dat (the two interface screens) and\n"
    "the menu files int-art.dat, bbs-pack.dat, top20.dat and about.dat. A folder or an\n"
    "archive (zip, lzh, rar, 7z, cab, tar) is checked as an issue, as emag opens it: its six\n"
    "files, any other .dat file in it, and its frame.ini; one with none of the six files is\n"
    "an error. ISSUE names one issue of a pack of several. A FILE.dat may be an archive's\n"
    "member, PACK.zip:int-art.dat.\n"
    "\n"
    "Each finding is an error, a warning or a note. The exit status is 1 when there is an\n"
    "error.\n";

namespace {

// Findings of other severities, such as kInfo, are printed by Report but change neither the totals
// nor the exit status.
struct Tally {
  int errors = 0;
  int warnings = 0;
};

// A finding about a file as a whole, such as a missing one, comes with record 0.
void Report(const fs::path& file, const DatNote& n, Tally& tally) {
  if (n.severity == Severity::kError) ++tally.errors;
  if (n.severity == Severity::kWarning) ++tally.warnings;
  PrintLine(stdout, "%s%s: %s", Where(file, n.record).c_str(), SeverityName(n.severity),
            n.text.c_str());
}

void CheckBytes(const fs::path& file, const std::vector<uint8_t>& bytes, Tally& tally) {
  DatScan scan = ScanDat(bytes.data(), bytes.size());
  // The scan has to come first: CheckDat is given no size, only the pointer and what the scan
  // found.
  CheckDat(bytes.data(), RoleOf(file.string()), scan);
  // Brings the findings on one record together. Being stable, the sort keeps their order within a
  // record: notes for records 1, 3, 1 come out as 1, 1, 3 with the two for record 1 as they were
  // made.
  std::stable_sort(scan.notes.begin(), scan.notes.end(),
                   [](const DatNote& a, const DatNote& b) { return a.record < b.record; });
  for (const DatNote& n : scan.notes) Report(file, n, tally);
}

// An InputError from the reading passes through to RunCheck's loop, which counts it and goes on
// with the next file.
void CheckFile(const fs::path& file, Tally& tally) {
  CheckBytes(file, ReadInputFile(file), tally);
}

// The six files of an issue first (a missing one is a warning: the reader runs on without
// it), then the other .dat files by name, from the names found.
std::vector<std::string> InIssueOrder(std::vector<std::string> found, const std::string& where,
                                      Tally& tally) {
  // Sorting first settles which of two names that differ only in case takes the issue's place:
  // INT-ART.DAT sorts before int-art.dat and is taken, and the other stays in `found` to be listed
  // with the rest.
  std::sort(found.begin(), found.end());
  std::vector<std::string> names;
  for (const std::string_view name : issue::kDatNames) {
    auto it = std::find_if(found.begin(), found.end(),
                           [&](const std::string& p) { return common::AsciiLower(p) == name; });
    if (it == found.end()) {
      // `where` must bring its own separator ("PACK.zip:" or "dir/"), as the name is simply
      // appended.
      Report(where + std::string(name),
             {Severity::kWarning, 0, "missing; the reader runs on without it"}, tally);
      continue;
    }
    names.push_back(*it);
    // Taken out so that the name is not added again with the others below; what remains is still
    // sorted.
    found.erase(it);
  }
  names.insert(names.end(), found.begin(), found.end());
  return names;
}

// The issue's frame file, as emag reads it: each problem an error here.
void CheckFrame(const issue::Issue& issue, Tally& tally) {
  const std::optional<issue::FrameFile> frame = issue::LoadIssueFrame(issue);
  if (!frame) return;
  for (const issue::FrameProblem& problem : frame->problems) {
    // Counted here and not through Report, because a frame problem carries its own place as text,
    // not a path and a record number.
    ++tally.errors;
    PrintLine(stdout, "%s: error: %s", problem.where.c_str(), problem.message.c_str());
  }
}

// An issue in an archive: its members read once, checked as files of that name.
void CheckArchiveIssue(const issue::Issue& issue, Tally& tally) {
  std::vector<std::string> found;
  // `files` must be set here; RunCheck tests it before the call.
  for (const issue::File& file : *issue.files) {
    if (common::AsciiLower(fs::path(file.name).extension().string()) == ".dat")
      found.push_back(file.name);
  }
  const std::string where = issue.name + ":";
  for (const std::string& name : InIssueOrder(found, where, tally)) {
    for (const issue::File& file : *issue.files) {
      if (file.name == name) CheckBytes(where + name, *file.content, tally);
    }
  }
}

// The folder's .dat files, the six of an issue first (a missing one is a warning: the reader
// runs on without it), then the others by name. Every entry named like a DAT file counts, of
// whatever kind: reading it tells a FIFO or a symlink loop for that entry alone.
std::vector<fs::path> IssueFiles(const fs::path& dir, Tally& tally) {
  std::vector<fs::path> found;
  // The iterator gives entries in no particular order; InIssueOrder sorts them later.
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (common::AsciiLower(e.path().extension().string()) == ".dat") {
      found.push_back(e.path());
    } else if (IsLeftOverTemporary(name)) {
      Report(e.path(),
             {Severity::kInfo, 0, "a temporary file left by an emag-dat run that was killed"},
             tally);
    }
  }
  std::vector<std::string> names;
  for (const fs::path& p : found) names.push_back(p.filename().string());
  std::vector<fs::path> files;
  // Joining an empty name adds the trailing separator, so for the folder "issue" a missing file is
  // told as issue/misc.dat.
  for (const std::string& name : InIssueOrder(names, (dir / "").string(), tally)) {
    files.push_back(dir / name);
  }
  return files;
}

}  // namespace

int RunCheck(Args& args) {
  const std::vector<std::string> operands = args.Operands(1, SIZE_MAX);
  Tally tally;
  std::vector<fs::path> files;
  std::error_code ec;
  // A folder is an issue whatever its name. Otherwise a .dat extension rules an issue out before
  // IsArchive is asked, which is how PACK.zip:int-art.dat is checked as a single file. With `ec`,
  // a path that does not exist gives false instead of an exception.
  const bool issue_path =
      fs::is_directory(operands[0], ec) ||
      (common::AsciiLower(fs::path(operands[0]).extension().string()) != ".dat" &&
       issue::IsArchive(operands[0]));
  if (issue_path) {
    if (operands.size() > 2) throw UsageError("a folder or an archive is checked on its own");
    issue::OpenOptions options;
    if (operands.size() == 2) options.folder = operands[1];
    options.how_to_name = "emag-dat check PATH ISSUE";
    const issue::OpenResult opened = issue::OpenIssue(operands[0], options);
    if (!opened.issue) {
      // The message names the path first.
      std::string message = opened.error;
      // The path is cut off because the line below prints it again in front: for a.zip, "a.zip:
      // bad" loses 5 + 2 characters and leaves "bad". A message that starts otherwise is kept
      // whole.
      if (message.rfind(operands[0] + ": ", 0) == 0) message.erase(0, operands[0].size() + 2);
      PrintLine(stdout, "%s: error: %s", operands[0].c_str(), message.c_str());
      std::printf("1 error, 0 warnings\n");
      return kExitInput;
    }
    // Members of an archive are checked at once and `files` stays empty, so the loop further down
    // does nothing. A folder's files are only listed here and read in that loop, after the frame's
    // problems have been printed.
    if (opened.issue->files) {
      CheckArchiveIssue(*opened.issue, tally);
    } else {
      files = IssueFiles(opened.issue->directory, tally);
    }
    CheckFrame(*opened.issue, tally);
  } else {
    for (const std::string& operand : operands) {
      // The first operand cannot be a folder here, so this finds one later in the list, before any
      // file has been checked.
      if (fs::is_directory(operand, ec)) throw UsageError("a folder is checked on its own");
      files.push_back(operand);
    }
  }
  for (const fs::path& file : files) {
    // The try stands inside the loop so that one unreadable file costs one error and the rest are
    // still checked.
    try {
      CheckFile(file, tally);
    } catch (const InputError& e) {
      ++tally.errors;
      PrintLine(stdout, "%s", e.what());
    }
  }
  std::printf("%d error%s, %d warning%s\n", tally.errors, tally.errors == 1 ? "" : "s",
              tally.warnings, tally.warnings == 1 ? "" : "s");
  return tally.errors > 0 ? kExitInput : kExitOk;
}

}  // namespace emag::dat
