// The `issue` command's pieces that its two subcommands share.
#pragma once

#include <filesystem>

#include "src/art/art.h"

namespace emag::dat {

// Builds the issue `manifest` describes, checks it as `check` would and, when there is no
// error, puts its files in `out_dir` (made if missing). Writes each problem to standard error
// as FILE:LINE: error|warning|note: MESSAGE and a summary to standard output. Returns the exit
// status: 0, or 1 when there is an error (nothing is written then).
// `import` applies to every source.
int BuildIssueInto(const std::filesystem::path& manifest, const std::filesystem::path& out_dir,
                   const ImportOptions& import = {});

// Writes a starter issue into `dir`, which must not exist or be empty (else InputError).
void WriteStarterIssue(const std::filesystem::path& dir);

}  // namespace emag::dat
