#include "src/app/installed_sample.h"

#include <string>
#include <system_error>

#include "src/host/common/text.h"

namespace emag::app {

namespace fs = std::filesystem;

namespace {

constexpr const char* kDatNames[] = {"misc.dat",     "intrface.dat", "int-art.dat",
                                     "bbs-pack.dat", "top20.dat",    "about.dat"};

}  // namespace

bool HoldsDatFiles(const fs::path& dir) {
  std::error_code error;
  fs::directory_iterator entries(dir, error);
  if (error) return false;
  for (const fs::directory_entry& entry : entries) {
    const std::string name = host::AsciiLower(entry.path().filename().string());
    for (const char* dat : kDatNames) {
      if (name == dat && entry.is_regular_file(error)) return true;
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
