// The issue's frame file read from the issue as it was opened, a directory or an archive; the
// file's format and its parser are in src/issue/frame_file.h.
#pragma once

#include <optional>

#include "src/issue/frame_file.h"
#include "src/issue/issue.h"

namespace emag::issue {

// The issue's frame file, when it has one: its frame and its problems.
std::optional<FrameFile> LoadIssueFrame(const Issue& issue);

}  // namespace emag::issue
