#include "src/common/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>

namespace emag::common {
namespace {

BoundedFile Failure(BoundedFile::Problem problem, int error_number = 0) {
  BoundedFile result;
  result.problem = problem;
  result.error_number = error_number;
  return result;
}

}  // namespace

BoundedFile ReadBoundedDescriptor(int fd, size_t max_bytes, size_t expected) {
  // One byte more than the bound tells a stream that is too long.
  std::string content(std::min(std::max<size_t>(expected, 4096), max_bytes) + 1, '\0');
  size_t done = 0;
  while (true) {
    if (done == content.size()) {
      if (content.size() > max_bytes) break;
      content.resize(std::min(content.size() * 2, max_bytes + 1));
    }
    const ssize_t got = ::read(fd, content.data() + done, content.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Failure(BoundedFile::Problem::kCannotRead, errno);
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  if (done > max_bytes) return Failure(BoundedFile::Problem::kTooLarge);
  content.resize(done);
  BoundedFile result;
  result.content = std::move(content);
  return result;
}

BoundedFile ReadBoundedFile(const std::string& path, size_t max_bytes) {
  // Opening a FIFO without O_NONBLOCK waits for a writer; with it, the look below refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return Failure(BoundedFile::Problem::kCannotOpen, errno);
  struct stat info {};
  BoundedFile result;
  if (::fstat(fd, &info) != 0) {
    result = Failure(BoundedFile::Problem::kCannotRead, errno);
  } else if (!S_ISREG(info.st_mode)) {
    result = Failure(BoundedFile::Problem::kNotRegular);
    result.kind = FileKindName(info.st_mode);
  } else if (static_cast<uint64_t>(info.st_size) > max_bytes) {
    // Refused without reading it.
    result = Failure(BoundedFile::Problem::kTooLarge);
    result.size = static_cast<uint64_t>(info.st_size);
  } else {
    result = ReadBoundedDescriptor(fd, max_bytes, static_cast<size_t>(info.st_size));
  }
  ::close(fd);
  return result;
}

}  // namespace emag::common
