#include "src/app/installed_sample.h"

#include <string>
#include <system_error>

#include "src/issue/issue.h"

namespace emag::app {

namespace fs = std::filesystem;

bool HoldsDatFiles(const fs::path& dir) {
  std::error_code error;
  fs::directory_iterator entries(dir, error);
  if (error) return false;
  for (const fs::directory_entry& entry : entries) {
    if (issue::IsDatName(entry.path().filename().string()) && entry.is_regular_file(error)) {
      return true;
    }
  }
  return false;
}

std::optional<fs::path> InstalledSample(const fs::path& executable) {
  if (executable.empty()) return std::nullopt;
  const fs::path sample =
      (executable.parent_path() / ".." / "share" / "emag" / "sample").lexically_normal();
  if (!HoldsDatFiles(sample)) return std::nullopt;
  return sample;
}

std::optional<fs::path> FallbackIssue(const fs::path& current_dir, const fs::path& executable) {
  if (HoldsDatFiles(current_dir)) return std::nullopt;
  return InstalledSample(executable);
}

fs::path RunningExecutable() {
  std::error_code error;
  fs::path executable = fs::read_symlink("/proc/self/exe", error);
  if (error) return {};
  return executable;
}

}  // namespace emag::app
