#include "tools/emag-dat/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <system_error>

#include "src/common/bounded_file.h"
#include "src/common/file_write.h"
#include "src/issue/issue.h"
#include "tools/emag-dat/cli.h"

namespace emag::dat {

namespace fs = std::filesystem;

namespace {

// Tells of temporary files a killed run left beside `path`.
void NoteLeftOvers(const fs::path& path) {
  for (const fs::path& left : common::LeftOverTemporaries(path, kTempTag)) {
    PrintLine(stderr,
              "%snote: a temporary file left by an emag-dat run that was killed; it can be "
              "removed",
              Where(left).c_str());
  }
}

}  // namespace

namespace {

// Throws the InputError that tells why `file` could not be read; nothing for one that was.
void CheckRead(const common::BoundedFile& file, const fs::path& path) {
  switch (file.problem) {
    case common::BoundedFile::Problem::kNone:
      return;
    case common::BoundedFile::Problem::kNotRegular:
      throw InputError(Where(path) + "is " + file.kind + ", not a regular file");
    case common::BoundedFile::Problem::kTooLarge:
      if (file.size > kMaxInputBytes) {
        throw InputError(Where(path) + "is too large (" + std::to_string(file.size) +
                         " bytes; at most " + std::to_string(kMaxInputBytes) + ")");
      }
      throw InputError(Where(path) + "is too large (more than " + std::to_string(kMaxInputBytes) +
                       " bytes)");
    case common::BoundedFile::Problem::kCannotOpen:
    case common::BoundedFile::Problem::kCannotRead:
      break;
  }
  if (file.error_number == EISDIR) {
    throw InputError(Where(path) + "is a directory, not a regular file");
  }
  throw InputError(Where(path) + "cannot be read: " + std::strerror(file.error_number));
}

std::vector<uint8_t> Bytes(common::BoundedFile file, const fs::path& path) {
  CheckRead(file, path);
  return std::vector<uint8_t>(file.content->begin(), file.content->end());
}

// A path that names no file may name a member of an archive, "PACK.zip:int-art.dat": its
// bytes, or nothing when no archive is named.
std::optional<std::vector<uint8_t>> ReadMemberNamed(const fs::path& path) {
  const std::string text = path.string();
  for (size_t colon = text.find(':'); colon != std::string::npos;
       colon = text.find(':', colon + 1)) {
    const fs::path archive = text.substr(0, colon);
    if (!issue::IsArchive(archive)) continue;
    std::string error;
    auto bytes = issue::ReadArchiveMember(archive, text.substr(colon + 1), kMaxInputBytes, error);
    if (!bytes) throw InputError(error);
    return bytes;
  }
  return std::nullopt;
}

bool NamesNoFile(const common::BoundedFile& file) {
  return file.problem == common::BoundedFile::Problem::kCannotOpen &&
         (file.error_number == ENOENT || file.error_number == ENOTDIR);
}

}  // namespace

std::vector<uint8_t> ReadInputFile(const fs::path& path, StandardStream stdin_rule) {
  if (path == "-") {
    if (stdin_rule == StandardStream::kAllowed) {
      return Bytes(common::ReadBoundedDescriptor(STDIN_FILENO, kMaxInputBytes), "-");
    }
    throw UsageError("- (standard input) cannot be read here; give a file");
  }
  common::BoundedFile file = common::ReadBoundedFile(path.string(), kMaxInputBytes);
  if (NamesNoFile(file)) {
    if (auto member = ReadMemberNamed(path)) return std::move(*member);
    file.error_number = ENOENT;
  }
  return Bytes(std::move(file), path);
}

void ReadInputFile(const fs::path& path, common::ReadBuffer& buffer) {
  if (path == "-") throw UsageError("- (standard input) cannot be read here; give a file");
  common::BoundedFile file = common::ReadBoundedFile(path.string(), kMaxInputBytes, buffer);
  if (NamesNoFile(file)) {
    if (auto member = ReadMemberNamed(path)) {
      buffer.assign(member->data(), member->size());
      return;
    }
    file.error_number = ENOENT;
  }
  CheckRead(file, path);
}

OutputFile::OutputFile(fs::path path, bool force, const std::vector<fs::path>& inputs,
                       StandardStream stdout_rule)
    : path_(std::move(path)) {
  if (path_ == "-") {
    if (stdout_rule == StandardStream::kRefused) {
      throw UsageError("- (standard output) cannot be written here; give a file");
    }
    to_stdout_ = true;
    return;
  }
  if (path_.filename().empty()) throw UsageError("\"" + path_.string() + "\" names no file");
  struct stat st {};
  if (::lstat(path_.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode)) {
      throw UsageError(Where(path_) + "is " + common::FileKindName(st.st_mode) +
                       ", not a regular file; only a regular file is replaced");
    }
    if (!force) throw UsageError(Where(path_) + "exists (--force replaces it)");
  }
  NoteLeftOvers(path_);
  if (std::optional<std::string> failure = file_.Open(path_, kTempTag)) {
    throw InputError(Where(path_) + "cannot be written: " + *failure);
  }
  for (const fs::path& input : inputs) CheckInput(input);
}

OutputFile::~OutputFile() = default;

void OutputFile::CheckInput(const fs::path& input) const {
  if (to_stdout_ || !file_.replaces()) return;
  struct stat st {};
  if (::stat(input.c_str(), &st) == 0 && st.st_dev == file_.replaced_device() &&
      st.st_ino == file_.replaced_inode()) {
    throw UsageError(Where(path_) + "is also an input (" + input.string() + ")");
  }
}

void OutputFile::Write(const uint8_t* data, size_t size) {
  if (to_stdout_) {
    if (const int failure = common::WriteAll(STDOUT_FILENO, data, size)) {
      throw InputError(Where(path_) + "cannot be written: " + std::strerror(failure));
    }
  } else if (!file_.Write(data, size)) {
    throw InputError(Where(path_) + "cannot be written: " + file_.error());
  }
}

void OutputFile::Commit() {
  if (to_stdout_) {
    std::fflush(stdout);
    return;
  }
  if (std::optional<std::string> failure = file_.Commit()) {
    throw InputError(Where(path_) + "cannot be written: " + *failure);
  }
}

void WriteOutputFile(const fs::path& path, const std::vector<uint8_t>& bytes, bool force,
                     const std::vector<fs::path>& inputs, StandardStream stdout_rule) {
  OutputFile out(path, force, inputs, stdout_rule);
  out.Write(bytes);
  out.Commit();
}

bool IsLeftOverTemporary(const std::string& name) {
  return common::IsLeftOverTemporary(name, kTempTag);
}

}  // namespace emag::dat
