// A recording's file while it is written: a new file beside the one it is to become, renamed
// into place only once it is whole, and removed when the recording fails or is abandoned.
// So a half-written video never sits under its name, and a file of an earlier run keeps its
// place until the new one replaces it. A SIGINT, SIGTERM or SIGHUP that ends the process
// while the file is open removes it too.
//
// As the headless host's other outputs, the name may be a new file or a regular file: any
// other thing there (a symbolic link, also one to a regular file, a FIFO, a device, a
// directory) is refused and left as it is.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace emag::host::recording {

class OutputFile {
 public:
  OutputFile() = default;
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;
  ~OutputFile();

  // Makes the partial file for `path`; nullopt, or why not.
  std::optional<std::string> Open(const std::filesystem::path& path);
  int fd() const { return fd_; }
  // Writes all of `size` bytes at the file position; false on an error (error() says it).
  bool Write(const void* data, size_t size);
  // Closes the file and renames it to the path; false with why in `error` (the partial file
  // is gone then).
  bool Commit(std::string& error);
  // Closes and removes the partial file.
  void Discard();
  const std::string& error() const { return error_; }

 private:
  // Takes the partial file off the signal handler's list.
  void Disarm();

  std::filesystem::path path_;
  std::filesystem::path partial_;
  int fd_ = -1;
  int slot_ = -1;  // the signal handler's slot, or -1
  bool armed_ = false;
  std::string error_;
};

// Why `path` may not be written (it exists and is not a regular file), or nullopt.
std::optional<std::string> RefusedTarget(const std::filesystem::path& path);

}  // namespace emag::host::recording
