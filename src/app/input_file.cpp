#include "src/app/input_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "src/common/bounded_file.h"

namespace emag::app {
namespace {

InputFile Described(common::BoundedFile file, size_t max_bytes) {
  InputFile result;
  switch (file.problem) {
    case common::BoundedFile::Problem::kNone:
      result.content = std::move(file.content);
      break;
    case common::BoundedFile::Problem::kCannotOpen:
    case common::BoundedFile::Problem::kCannotRead:
      result.error = std::string("cannot read the file (") + std::strerror(file.error_number) + ")";
      break;
    case common::BoundedFile::Problem::kNotRegular:
      result.error = file.kind + ", not a regular file";
      break;
    case common::BoundedFile::Problem::kTooLarge:
      result.error = "larger than " + std::to_string(max_bytes) + " bytes";
      break;
  }
  return result;
}

}  // namespace

InputFile ReadInputFile(const std::string& path, size_t max_bytes, bool standard_input) {
  if (path == "-" && standard_input) {
    struct stat info {};
    if (::fstat(STDIN_FILENO, &info) != 0 || !(S_ISFIFO(info.st_mode) || S_ISREG(info.st_mode))) {
      InputFile result;
      result.error = "standard input is not a pipe or a file";
      return result;
    }
    return Described(common::ReadBoundedDescriptor(STDIN_FILENO, max_bytes), max_bytes);
  }
  return Described(common::ReadBoundedFile(path, max_bytes), max_bytes);
}

}  // namespace emag::app
