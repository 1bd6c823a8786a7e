/*
 * Turns an issue's frame file into a frame and its problems: an absent file gives nothing, one
 * that cannot be read gives a default frame with one problem, and any other goes to the parser
 * along with a callback that reads further files by name from the same issue.
 */
#include "src/issue/issue_frame.h"

#include <string>

namespace emag::issue {

std::optional<FrameFile> LoadIssueFrame(const Issue& issue) {
  std::string error;
  std::string reason;
  std::string actual_name(kFrameFileName);
  const auto bytes =
      ReadIssueFile(issue, kFrameFileName, kMaxFrameFileBytes, error, &actual_name, &reason);
  const std::string shown = issue.name + (issue.files ? ":" : "/") + actual_name;
  if (!bytes) {
    // No bytes and no error means the issue has no such file, which is nothing to report.
    if (error.empty()) return std::nullopt;
    FrameFile unread;
    unread.frame = driver::DesignFrame();
    unread.problems.push_back({shown, reason + "; the reader's own frame is used"});
    return unread;
  }
  // The problem with a header is said after its name, which the parser gives.
  const ReadBeside read_beside = [&issue](const std::string& name, std::string& read_error) {
    std::string ignored;
    return ReadIssueFile(issue, name, kMaxHeaderFileBytes, ignored, nullptr, &read_error);
  };
  return ParseFrameFile(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), read_beside,
      shown);
}

}  // namespace emag::issue
