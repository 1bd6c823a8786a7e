#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/emag-dat/commands.h"
#include "tools/emag-dat/dat_check.h"

namespace emag::dat {

namespace fs = std::filesystem;

const char kCheckHelp[] =
    "usage: emag-dat check FILE.dat...\n"
    "       emag-dat check DIR\n"
    "\n"
    "Everything 'list' notes, and what the reader does with each record, by the file's name:\n"
    "misc.dat (the intro and the exit screen), intrface.dat (the two interface screens) and\n"
    "the menu files int-art.dat, bbs-pack.dat, top20.dat and about.dat. A folder is checked\n"
    "as an issue: its six files, and any other .dat file in it.\n"
    "\n"
    "Each finding is an error, a warning or a note. The exit status is 1 when there is an\n"
    "error.\n";

namespace {

constexpr const char* kIssueFiles[] = {"misc.dat",     "intrface.dat", "int-art.dat",
                                       "bbs-pack.dat", "top20.dat",    "about.dat"};

struct Tally {
  int errors = 0;
  int warnings = 0;
};

void Report(const fs::path& file, const DatNote& n, Tally& tally) {
  if (n.severity == Severity::kError) ++tally.errors;
  if (n.severity == Severity::kWarning) ++tally.warnings;
  std::printf("%s%s: %s\n", Where(file, n.record).c_str(), SeverityName(n.severity),
              n.text.c_str());
}

void CheckFile(const fs::path& file, Tally& tally) {
  const std::vector<uint8_t> bytes = ReadInputFile(file);
  DatScan scan = ScanDat(bytes.data(), bytes.size());
  CheckDat(bytes.data(), RoleOf(file.string()), scan);
  std::stable_sort(scan.notes.begin(), scan.notes.end(),
                   [](const DatNote& a, const DatNote& b) { return a.record < b.record; });
  for (const DatNote& n : scan.notes) Report(file, n, tally);
}

// The folder's .dat files, the six of an issue first (a missing one is a warning: the reader
// runs on without it), then the others by name. Every entry named like a DAT file counts, of
// whatever kind: reading it tells a FIFO or a symlink loop for that entry alone.
std::vector<fs::path> IssueFiles(const fs::path& dir, Tally& tally) {
  std::vector<fs::path> found;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (Lowercase(e.path().extension().string()) == ".dat") {
      found.push_back(e.path());
    } else if (IsLeftOverTemporary(name)) {
      Report(e.path(),
             {Severity::kInfo, 0, "a temporary file left by an emag-dat run that was killed"},
             tally);
    }
  }
  std::sort(found.begin(), found.end());
  std::vector<fs::path> files;
  for (const char* name : kIssueFiles) {
    auto it = std::find_if(found.begin(), found.end(), [&](const fs::path& p) {
      return Lowercase(p.filename().string()) == name;
    });
    if (it == found.end()) {
      Report(dir / name, {Severity::kWarning, 0, "missing; the reader runs on without it"}, tally);
      continue;
    }
    files.push_back(*it);
    found.erase(it);
  }
  files.insert(files.end(), found.begin(), found.end());
  return files;
}

}  // namespace

int RunCheck(Args& args) {
  const std::vector<std::string> operands = args.Operands(1, SIZE_MAX);
  Tally tally;
  std::vector<fs::path> files;
  for (const std::string& operand : operands) {
    std::error_code ec;
    if (fs::is_directory(operand, ec)) {
      if (operands.size() > 1) throw UsageError("a folder is checked on its own");
      files = IssueFiles(operand, tally);
    } else {
      files.push_back(operand);
    }
  }
  for (const fs::path& file : files) {
    try {
      CheckFile(file, tally);
    } catch (const InputError& e) {
      ++tally.errors;
      std::printf("%s\n", e.what());
    }
  }
  std::printf("%d error%s, %d warning%s\n", tally.errors, tally.errors == 1 ? "" : "s",
              tally.warnings, tally.warnings == 1 ? "" : "s");
  return tally.errors > 0 ? kExitInput : kExitOk;
}

}  // namespace emag::dat
