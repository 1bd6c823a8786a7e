/*
 * Each recognised DAT file of a built issue is scanned and checked in memory, and the resulting
 * notes become problems of the build.
 */
#include "src/issue/build/built_check.h"

#include "src/issue/build/dat_check.h"
#include "src/issue/build/dat_scan.h"

namespace emag::issue::build {

void CheckBuiltIssue(BuiltIssue& built) {
  for (const BuiltFile& file : built.files) {
    const dat::DatRole role = dat::RoleOf(file.name);
    if (role == dat::DatRole::kOther) continue;
    // The scan comes first: CheckDat walks the records it found and adds its own notes to the same
    // scan.
    dat::DatScan scan = dat::ScanDat(file.bytes.data(), file.bytes.size());
    dat::CheckDat(file.bytes.data(), role, scan);
    for (const dat::DatNote& note : scan.notes) {
      const Level level = note.severity == dat::Severity::kError     ? Level::kError
                          : note.severity == dat::Severity::kWarning ? Level::kWarning
                                                                     : Level::kNote;
      built.problems.push_back(
          built.At(file.name, note.record, level, file.name + ": " + note.text));
    }
  }
}

}  // namespace emag::issue::build
