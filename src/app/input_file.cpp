#include "src/app/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace emag::app {

namespace {

std::string Kind(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  return "an unknown kind of file";
}

InputFile ReadUpTo(int fd, size_t max_bytes) {
  InputFile result;
  std::string content;
  content.resize(max_bytes + 1);
  size_t done = 0;
  while (done < content.size()) {
    const ssize_t got = ::read(fd, content.data() + done, content.size() - done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      result.error = std::string("cannot read the file (") + std::strerror(errno) + ")";
      return result;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  if (done > max_bytes) {
    result.error = "larger than " + std::to_string(max_bytes) + " bytes";
    return result;
  }
  content.resize(done);
  result.content = std::move(content);
  return result;
}

}  // namespace

InputFile ReadInputFile(const std::string& path, size_t max_bytes, bool standard_input) {
  InputFile result;
  struct stat info {};
  if (path == "-" && standard_input) {
    if (::fstat(STDIN_FILENO, &info) != 0 || !(S_ISFIFO(info.st_mode) || S_ISREG(info.st_mode))) {
      result.error = "standard input is not a pipe or a file";
      return result;
    }
    return ReadUpTo(STDIN_FILENO, max_bytes);
  }
  // Opening a FIFO without O_NONBLOCK waits for a writer; with it, the look below refuses it.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    result.error = std::string("cannot read the file (") + std::strerror(errno) + ")";
    return result;
  }
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    result.error = Kind(info.st_mode) + ", not a regular file";
    if (S_ISREG(info.st_mode)) result.error = "cannot read the file";
    ::close(fd);
    return result;
  }
  result = ReadUpTo(fd, max_bytes);
  ::close(fd);
  return result;
}

}  // namespace emag::app
