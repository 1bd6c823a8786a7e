/*
 * Opens, writes and commits an atomic file in that order, and returns at the first failure, so a
 * failed write is never committed.
 */
#include "src/host/headless/dump_file.h"

#include "src/common/file_write.h"

namespace emag::host::headless {

std::optional<std::string> WriteDumpFile(const std::filesystem::path& path, const void* data,
                                         size_t size) {
  common::AtomicFile file;
  if (std::optional<std::string> refused = file.Open(path, "partial")) return refused;
  if (!file.Write(data, size)) return file.error();
  return file.Commit();
}

}  // namespace emag::host::headless
