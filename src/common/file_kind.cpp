/*
 * Turns the type bits of a stat mode into a phrase with its article, ready to drop into a message.
 */
#include "src/common/file_kind.h"

#include <sys/stat.h>

namespace emag::common {

std::string FileKindName(mode_t mode) {
  if (S_ISDIR(mode)) return "a directory";
  if (S_ISFIFO(mode)) return "a FIFO";
  if (S_ISCHR(mode)) return "a character device";
  if (S_ISBLK(mode)) return "a block device";
  if (S_ISSOCK(mode)) return "a socket";
  // Needs a mode from lstat, since stat follows the link.
  if (S_ISLNK(mode)) return "a symbolic link";
  if (S_ISREG(mode)) return "a regular file";
  return "an unknown kind of file";
}

// Callers rule out S_ISREG first, or the message would contradict itself.
std::string NotARegularFile(mode_t mode) {
  return "it is " + FileKindName(mode) + ", not a regular file";
}

}  // namespace emag::common
