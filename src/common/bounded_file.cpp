#include "src/common/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace emag::common {
namespace {

BoundedFile Failure(BoundedFile::Problem problem, int error_number = 0) {
  BoundedFile result;
  result.problem = problem;
  result.error_number = error_number;
  return result;
}

// Reads `fd` to its end into `content` (a std::string or a ReadBuffer), at most `max_bytes`;
// the result's content is left to the caller.
template <typename Buffer>
BoundedFile ReadStream(int fd, size_t max_bytes, size_t expected, Buffer& content) {
  // One byte more than the bound tells a stream that is too long.
  content.resize(std::min(std::max<size_t>(expected, 4096), max_bytes) + 1);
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
  return BoundedFile();
}

// Reads the regular file at `path`, of at most `max_bytes`, from `tail_bytes` before its end
// (from its start for 0 or a shorter file).
template <typename Buffer>
BoundedFile ReadFile(const std::string& path, size_t max_bytes, Buffer& content,
                     size_t tail_bytes = 0) {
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
  } else if (tail_bytes > 0 && static_cast<uint64_t>(info.st_size) > tail_bytes) {
    if (::lseek(fd, info.st_size - static_cast<off_t>(tail_bytes), SEEK_SET) < 0) {
      result = Failure(BoundedFile::Problem::kCannotRead, errno);
    } else {
      // A file that grows meanwhile is refused as too large, as a whole read refuses it.
      result = ReadStream(fd, tail_bytes, tail_bytes, content);
    }
  } else {
    result = ReadStream(fd, max_bytes, static_cast<size_t>(info.st_size), content);
  }
  ::close(fd);
  return result;
}

}  // namespace

void ReadBuffer::resize(size_t bytes) {
  if (bytes > capacity_) {
    const size_t capacity = std::max(bytes, capacity_ * 2);
    // Not value-initialised: the bytes are about to be read over.
    std::unique_ptr<uint8_t[]> grown(new uint8_t[capacity]);
    if (size_ > 0) std::memcpy(grown.get(), bytes_.get(), size_);
    bytes_ = std::move(grown);
    capacity_ = capacity;
  }
  size_ = bytes;
}

void ReadBuffer::assign(const uint8_t* bytes, size_t count) {
  size_ = 0;
  resize(count);
  if (count > 0) std::memcpy(bytes_.get(), bytes, count);
}

BoundedFile ReadBoundedDescriptor(int fd, size_t max_bytes, size_t expected) {
  std::string content;
  BoundedFile result = ReadStream(fd, max_bytes, expected, content);
  if (result.problem == BoundedFile::Problem::kNone) result.content = std::move(content);
  return result;
}

BoundedFile ReadBoundedFile(const std::string& path, size_t max_bytes) {
  std::string content;
  BoundedFile result = ReadFile(path, max_bytes, content);
  if (result.problem == BoundedFile::Problem::kNone) result.content = std::move(content);
  return result;
}

BoundedFile ReadBoundedFileTail(const std::string& path, size_t max_bytes, size_t tail_bytes) {
  std::string content;
  BoundedFile result = ReadFile(path, max_bytes, content, tail_bytes);
  if (result.problem == BoundedFile::Problem::kNone) result.content = std::move(content);
  return result;
}

BoundedFile ReadBoundedFile(const std::string& path, size_t max_bytes, ReadBuffer& buffer) {
  return ReadFile(path, max_bytes, buffer);
}

std::optional<std::string> ReadBoundedInput(const std::string& path, size_t max_bytes,
                                            bool standard_input, std::string& error) {
  BoundedFile file;
  if (path == "-" && standard_input) {
    struct stat info {};
    if (::fstat(STDIN_FILENO, &info) != 0 || !(S_ISFIFO(info.st_mode) || S_ISREG(info.st_mode))) {
      error = "standard input is not a pipe or a file";
      return std::nullopt;
    }
    file = ReadBoundedDescriptor(STDIN_FILENO, max_bytes);
  } else {
    file = ReadBoundedFile(path, max_bytes);
  }
  switch (file.problem) {
    case BoundedFile::Problem::kNone:
      return std::move(file.content);
    case BoundedFile::Problem::kCannotOpen:
    case BoundedFile::Problem::kCannotRead:
      error = std::string("cannot read the file (") + std::strerror(file.error_number) + ")";
      break;
    case BoundedFile::Problem::kNotRegular:
      error = file.kind + ", not a regular file";
      break;
    case BoundedFile::Problem::kTooLarge:
      error = "larger than " + std::to_string(max_bytes) + " bytes";
      break;
  }
  return std::nullopt;
}

}  // namespace emag::common
