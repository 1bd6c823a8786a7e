// Art files by their extension, for `build`, `render` and `crunch`, through the issue builder.
#pragma once

#include <filesystem>
#include <vector>

#include "src/art/art.h"
#include "src/issue/build/art_source.h"
#include "src/issue/build/problem.h"

namespace emag::dat {

using LoadedArt = issue::build::LoadedArt;

// .ans, .xb, .bin or .txt (in any case), read as ReadInputFile reads. Throws InputError naming
// the file, and the line and column where the format has them. What the art loses on the way
// (an XBin's own font, a character code page 437 lacks) is written to standard error as notes
// and warnings.
LoadedArt LoadArt(const std::filesystem::path& path, const ImportOptions& options);

// The builder's sources read as ReadInputFile reads them: a member of an archive too.
issue::build::ReadSource InputFileReader();

// Writes the warnings and notes of `problems` to standard error, then throws the first error
// as an InputError.
void ReportProblems(const std::vector<issue::build::Problem>& problems);

}  // namespace emag::dat
