#include "src/app/installed_sample.h"

#include <algorithm>
#include <string>
#include <system_error>
#include <vector>

#include "src/issue/issue.h"

namespace emag::app {

namespace fs = std::filesystem;

bool HoldsDatFiles(const fs::path& dir, std::string* error) {
  std::vector<std::string> files;
  std::string list_error;
  if (!issue::ListDirectory(dir, "", files, list_error)) {
    if (error != nullptr) *error = list_error;
    return false;
  }
  return std::any_of(files.begin(), files.end(),
                     [](const std::string& name) { return issue::IsDatName(name); });
}

std::optional<fs::path> InstalledSample(const fs::path& executable) {
  if (executable.empty()) return std::nullopt;
  const fs::path sample =
      (executable.parent_path() / ".." / "share" / "emag" / "sample").lexically_normal();
  if (!HoldsDatFiles(sample)) return std::nullopt;
  return sample;
}

std::optional<fs::path> FallbackIssue(const fs::path& current_dir, const fs::path& executable) {
  // A current directory that cannot be read is the issue's problem to report, not the sample's.
  std::string error;
  if (HoldsDatFiles(current_dir, &error) || !error.empty()) return std::nullopt;
  return InstalledSample(executable);
}

fs::path RunningExecutable() {
  std::error_code error;
  fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return executable;
}

}  // namespace emag::app
