#include "src/host/headless/dump_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "src/host/common/file_write.h"

namespace emag::host::headless {
namespace {

std::string SystemError() {
  return std::strerror(errno);
}

}  // namespace

std::optional<std::string> WriteDumpFile(const std::filesystem::path& path, const void* data,
                                         size_t size) {
  struct stat status {};
  if (lstat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode)) {
    return NotARegularFile(status.st_mode);
  }
  // What lstat saw may change before the open: O_NOFOLLOW refuses a symbolic link put there
  // since, O_NONBLOCK keeps a FIFO from holding the open, and fstat sees what was opened.
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
  if (fd < 0) {
    if (errno == ELOOP) return NotARegularFile(S_IFLNK);
    if (errno == ENXIO) return NotARegularFile(S_IFIFO);
    return SystemError();
  }
  std::optional<std::string> failure;
  if (fstat(fd, &status) != 0) {
    failure = SystemError();
  } else if (!S_ISREG(status.st_mode)) {
    failure = NotARegularFile(status.st_mode);
  } else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0 || ftruncate(fd, 0) != 0) {
    failure = SystemError();
  } else {
    failure = WriteAll(fd, data, size);
  }
  if (close(fd) != 0 && !failure) failure = SystemError();
  return failure;
}

}  // namespace emag::host::headless
