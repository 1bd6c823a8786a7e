// DOS file services over the host directory that stands for the DOS current directory, or
// over files held in memory (an archive's members) that stand for it.
//
// A name is looked up case-insensitively among the directory's entries (DOS names have no
// case). The directory is listed once, at the first open, into a map of names: DOS would not
// see files appear in the middle of a run either, and a directory of many unrelated files then
// costs one listing, not one per open. A name with a path separator or ".." is not found (error 3):
// the program may open only what lies in its own directory. Only regular files open; a directory,
// FIFO or device under the name is refused with error 5, and opening never blocks. A host file
// whose owner-write bit is clear carries the DOS read-only attribute, so opening it for write or
// read/write access fails with error 5; files in memory are all read only. Files are only ever
// read: emag never writes to the data directory.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "src/pc/config.h"

namespace emag::pc {

// DOS error codes (AX after a call that set CF).
namespace dos_error {
inline constexpr uint16_t kInvalidFunction = 0x01;
inline constexpr uint16_t kFileNotFound = 0x02;
inline constexpr uint16_t kPathNotFound = 0x03;
inline constexpr uint16_t kTooManyOpenFiles = 0x04;
inline constexpr uint16_t kAccessDenied = 0x05;
inline constexpr uint16_t kInvalidHandle = 0x06;
inline constexpr uint16_t kInvalidAccessCode = 0x0C;
}  // namespace dos_error

struct DosResult {
  bool ok = false;
  uint16_t value = 0;     // the handle, count or error code (AX)
  uint32_t position = 0;  // DX:AX of a seek
};

class Dos {
 public:
  // `hidden_names`: entries of `current_directory`, as it spells them, that it does not hold.
  explicit Dos(std::filesystem::path current_directory,
               std::optional<std::vector<MemoryFile>> memory_files = std::nullopt,
               std::vector<std::string> hidden_names = {});
  ~Dos();
  Dos(const Dos&) = delete;
  Dos& operator=(const Dos&) = delete;

  DosResult Open(const std::string& name, uint8_t open_mode);        // int 21h AH=3Dh
  DosResult Read(uint16_t handle, void* buffer, uint16_t count);     // int 21h AH=3Fh
  DosResult Seek(uint16_t handle, uint8_t method, uint32_t offset);  // int 21h AH=42h
  DosResult Close(uint16_t handle);                                  // int 21h AH=3Eh
  void CloseAll();  // at termination, as DOS closes a process's files

  int open_count() const { return static_cast<int>(files_.size()); }

 private:
  struct OpenFile {
    int fd = -1;  // -1 for a file in memory
    const std::vector<uint8_t>* content = nullptr;
    uint8_t access = 0;
    uint32_t position = 0;
  };
  // The entries of the current directory by their names in lower case, each spelling with the
  // index of its file in memory (or -1 for a host file), sorted by spelling.
  using Spellings = std::vector<std::pair<std::string, int>>;
  // Lists the directory into names_ the first time; false when it cannot be listed.
  bool ListDirectory();
  DosResult OpenHostFile(const std::string& entry_name, uint8_t access, uint16_t handle);

  std::filesystem::path directory_;
  std::optional<std::vector<MemoryFile>> memory_files_;
  std::vector<std::string> hidden_names_;
  std::optional<std::map<std::string, Spellings>> names_;
  std::map<uint16_t, OpenFile> files_;
};

}  // namespace emag::pc
