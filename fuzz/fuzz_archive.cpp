// The archive layer: an issue opened from an archive's bytes through libarchive, in any of the
// formats it reads. Either the issue opens, its files named as single names of its folder and
// holding together no more than the bound, or one line says why with an exit status of 1 (or
// 2 for a pack). Each input is written to one file in a scratch folder kept for the whole run.
#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

#include "src/issue/issue.h"

namespace {

constexpr uint64_t kMaxBytes = 1 << 20;

// The scratch folder, removed when the run ends (the fuzzer ends it with exit()).
struct Scratch {
  Scratch() {
    std::string pattern = (std::filesystem::temp_directory_path() / "emag-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) abort();
    dir = pattern;
  }
  ~Scratch() {
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
  }
  std::filesystem::path dir;
};

const std::filesystem::path& ArchivePath() {
  static const Scratch scratch;
  static const std::filesystem::path path = scratch.dir / "issue.zip";
  return path;
}

bool OneLine(const std::string& text) {
  return !text.empty() && text.find('\n') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::filesystem::path& path = ArchivePath();
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) abort();
  if (size > 0 && std::fwrite(data, 1, size, file) != size) abort();
  if (std::fclose(file) != 0) abort();

  emag::issue::OpenOptions options;
  options.max_archive_bytes = kMaxBytes;
  const emag::issue::OpenResult result = emag::issue::OpenIssue(path, options);
  if (!result.issue) {
    if (!OneLine(result.error) || (result.status != 1 && result.status != 2)) __builtin_trap();
    return 0;
  }
  const emag::issue::Issue& issue = *result.issue;
  if (!issue.files) return 0;  // a file that is no archive opens as nothing else
  uint64_t total = 0;
  for (const emag::issue::File& member : *issue.files) {
    // A member may have an empty name (it then names no file a reader can open).
    if (member.name.find('/') != std::string::npos) __builtin_trap();
    if (member.content == nullptr) __builtin_trap();
    total += member.content->size();
  }
  if (total > kMaxBytes) __builtin_trap();
  std::string error;
  emag::issue::ReadIssueFile(issue, "frame.ini", 64 * 1024, error);
  return 0;
}
