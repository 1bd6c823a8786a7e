#include "src/issue/issue_frame.h"

#include <string>

namespace emag::issue {

std::optional<FrameFile> LoadIssueFrame(const Issue& issue) {
  std::string error;
  std::string actual_name(kFrameFileName);
  const auto bytes = ReadIssueFile(issue, kFrameFileName, kMaxFrameFileBytes, error, &actual_name);
  const std::string shown = issue.name + (issue.files ? ":" : "/") + actual_name;
  if (!bytes) {
    if (error.empty()) return std::nullopt;
    FrameFile unread;
    unread.frame = driver::DesignFrame();
    unread.problems.push_back({shown, error + "; the reader's own frame is used"});
    return unread;
  }
  const ReadBeside read_beside = [&issue](const std::string& name, std::string& read_error) {
    return ReadIssueFile(issue, name, kMaxHeaderFileBytes, read_error);
  };
  return ParseFrameFile(
      std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()), read_beside,
      shown);
}

}  // namespace emag::issue
