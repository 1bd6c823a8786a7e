// The checks of `emag-dat check` run on an issue just built: what the reader will make of each
// record of the six DAT files (dat_check.h), as problems at the manifest's line of the record.
#pragma once

#include "src/issue/build/issue_build.h"

namespace emag::issue::build {

// Adds to `built.problems` every note the checks find in its DAT files.
void CheckBuiltIssue(BuiltIssue& built);

}  // namespace emag::issue::build
