/*
 * Words the refusal of an output that is not a regular file, and pushes a whole buffer through
 * write, however many calls that takes.
 */
#include "src/host/common/file_write.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace emag::host {

std::string NotARegularFile(mode_t mode) {
  const char* kind = S_ISLNK(mode)                    ? "a symbolic link"
                     : S_ISDIR(mode)                  ? "a directory"
                     : S_ISFIFO(mode)                 ? "a FIFO"
                     : S_ISCHR(mode) || S_ISBLK(mode) ? "a device"
                     : S_ISSOCK(mode)                 ? "a socket"
                                                      : "something";
  return std::string("it is ") + kind + ", not a regular file";
}

std::optional<std::string> WriteAll(int fd, const void* data, size_t size) {
  const char* bytes = static_cast<const char*>(data);
  for (size_t done = 0; done < size;) {
    const ssize_t wrote = write(fd, bytes + done, size - done);
    // A short write only moves `done`: after 3 of 10 bytes the next call starts at bytes + 3 with
    // 7 to go. EINTR leaves `done` alone, so the same bytes are tried again.
    if (wrote > 0) {
      done += static_cast<size_t>(wrote);
    } else if (wrote < 0 && errno != EINTR) {
      return std::string(std::strerror(errno));
    }
  }
  return std::nullopt;
}

}  // namespace emag::host
