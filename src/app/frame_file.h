// The issue's frame file read from the issue as emag opened it, a directory or an archive; the
// file's format and its parser are in src/common/issue/frame_file.h.
#pragma once

#include <optional>

#include "src/common/issue/frame_file.h"
#include "src/common/issue/issue.h"

namespace emag::app {

// The issue's frame file, when it has one: its frame and its problems.
std::optional<issue::FrameFile> LoadIssueFrame(const issue::Issue& issue);

}  // namespace emag::app
