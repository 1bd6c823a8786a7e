// DOS file handles over the host directory, or the files in memory, that stand for the DOS
// current directory.
//
// Every host file is opened read-only whatever the access code asked for: the write access a
// program requests is only checked against the read-only attribute, as DOS would check it, and
// emag never writes. The file pointer is kept here, not in the host descriptor, so that a seek
// can hold any 32-bit value, as a DOS file pointer can.
#include "src/pc/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

namespace emag::pc {

namespace {

// Handles 0-4 are the standard devices a DOS process inherits; its handle table has 20 slots.
constexpr uint16_t kFirstHandle = 5;
constexpr uint16_t kHandleSlots = 20;

constexpr uint8_t kAccessRead = 0;
constexpr uint8_t kAccessWrite = 1;
constexpr uint8_t kAccessReadWrite = 2;
constexpr uint8_t kSharingDenyNone = 4;

constexpr uint16_t kInvalidMethod = 0x01;  // int 21h AH=42h with AL above 2

DosResult Fail(uint16_t error) {
  return DosResult{false, error, 0};
}

// The machine's own ASCII lower-casing (it includes nothing of the shared utilities): DOS
// matches names in any case, whatever the host's locale.
std::string Lower(std::string text) {
  for (char& c : text) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

// A name that reaches outside the current directory: a path, a parent reference or a drive.
bool NamesAnotherDirectory(const std::string& name) {
  return name.find_first_of("/\\:") != std::string::npos || name.find("..") != std::string::npos;
}

}  // namespace

Dos::Dos(std::filesystem::path current_directory,
         std::optional<std::vector<MemoryFile>> memory_files, std::vector<std::string> hidden_names)
    : directory_(std::move(current_directory)),
      memory_files_(std::move(memory_files)),
      hidden_names_(std::move(hidden_names)) {}

Dos::~Dos() {
  CloseAll();
}

bool Dos::ListDirectory() {
  if (names_) return true;
  std::map<std::string, Spellings> names;
  if (memory_files_) {
    for (size_t i = 0; i < memory_files_->size(); ++i) {
      const std::string& name = (*memory_files_)[i].name;
      names[Lower(name)].emplace_back(name, static_cast<int>(i));
    }
  } else {
    std::error_code error;
    std::filesystem::directory_iterator entries(directory_, error);
    if (error) return false;
    for (auto it = entries; it != std::filesystem::directory_iterator(); it.increment(error)) {
      if (error) return false;
      std::string name = it->path().filename().string();
      if (std::find(hidden_names_.begin(), hidden_names_.end(), name) != hidden_names_.end()) {
        continue;
      }
      names[Lower(name)].emplace_back(std::move(name), -1);
    }
  }
  for (auto& [lower, spellings] : names) std::sort(spellings.begin(), spellings.end());
  names_ = std::move(names);
  return true;
}

DosResult Dos::Open(const std::string& name, uint8_t open_mode) {
  const uint8_t access = open_mode & 0x07;
  const uint8_t sharing = (open_mode >> 4) & 0x07;
  if (access > kAccessReadWrite || sharing > kSharingDenyNone) {
    return Fail(dos_error::kInvalidAccessCode);
  }
  // DOS takes a slot in the process's handle table before it looks for the file.
  uint16_t handle = kFirstHandle;
  while (handle < kHandleSlots && files_.count(handle) != 0) ++handle;
  if (handle == kHandleSlots) return Fail(dos_error::kTooManyOpenFiles);
  if (NamesAnotherDirectory(name)) return Fail(dos_error::kPathNotFound);
  if (name.empty()) return Fail(dos_error::kFileNotFound);
  if (!ListDirectory()) return Fail(dos_error::kPathNotFound);

  // DOS names have no case: MISC.DAT and misc.dat are one file. Should the directory hold
  // several spellings, the exact one wins, else the first in byte order, so every run picks
  // the same file.
  const auto found = names_->find(Lower(name));
  if (found == names_->end()) return Fail(dos_error::kFileNotFound);
  const Spellings& spellings = found->second;
  auto chosen = std::find_if(spellings.begin(), spellings.end(),
                             [&](const auto& spelling) { return spelling.first == name; });
  if (chosen == spellings.end()) chosen = spellings.begin();
  if (chosen->second < 0) return OpenHostFile(chosen->first, access, handle);
  if (access != kAccessRead) return Fail(dos_error::kAccessDenied);  // the read-only attribute
  const MemoryFile& file = (*memory_files_)[static_cast<size_t>(chosen->second)];
  static const std::vector<uint8_t> kEmpty;
  files_[handle] = OpenFile{-1, file.content ? file.content.get() : &kEmpty, access, 0};
  return DosResult{true, handle, 0};
}

DosResult Dos::OpenHostFile(const std::string& entry_name, uint8_t access, uint16_t handle) {
  const std::filesystem::path path = directory_ / entry_name;
  // Look before opening: opening a FIFO could block, and opening a device could act on it.
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0) return Fail(dos_error::kFileNotFound);
  if (!S_ISREG(info.st_mode)) return Fail(dos_error::kAccessDenied);
  if ((info.st_mode & S_IWUSR) == 0 && access != kAccessRead) {
    return Fail(dos_error::kAccessDenied);  // the read-only attribute
  }
  // The entry may have been replaced since the look: open without blocking and look again.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) {
    if (errno == ENOENT) return Fail(dos_error::kFileNotFound);
    if (errno == EMFILE || errno == ENFILE) return Fail(dos_error::kTooManyOpenFiles);
    return Fail(dos_error::kAccessDenied);
  }
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(fd);
    return Fail(dos_error::kAccessDenied);
  }
  files_[handle] = OpenFile{fd, nullptr, access, 0};
  return DosResult{true, handle, 0};
}

DosResult Dos::Read(uint16_t handle, void* buffer, uint16_t count) {
  const auto it = files_.find(handle);
  if (it == files_.end()) return Fail(dos_error::kInvalidHandle);
  OpenFile& file = it->second;
  if (file.access == kAccessWrite) return Fail(dos_error::kAccessDenied);
  uint8_t* out = static_cast<uint8_t*>(buffer);
  if (file.content != nullptr) {
    const size_t size = file.content->size();
    const size_t start = std::min<size_t>(file.position, size);
    const auto done = static_cast<uint16_t>(std::min<size_t>(count, size - start));
    std::copy_n(file.content->data() + start, done, out);
    file.position += done;
    return DosResult{true, done, 0};
  }
  uint16_t done = 0;
  while (done < count) {
    // A position past the end, including one that a seek left "before the start" (a large
    // unsigned value), reads nothing.
    const ssize_t got =
        ::pread(file.fd, out + done, count - done, static_cast<off_t>(file.position) + done);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) return Fail(dos_error::kAccessDenied);
    if (got == 0) break;
    done = static_cast<uint16_t>(done + got);
  }
  file.position += done;
  return DosResult{true, done, 0};
}

DosResult Dos::Seek(uint16_t handle, uint8_t method, uint32_t offset) {
  const auto it = files_.find(handle);
  if (it == files_.end()) return Fail(dos_error::kInvalidHandle);
  OpenFile& file = it->second;
  uint32_t base = 0;
  switch (method) {
    case 0:
      break;
    case 1:
      base = file.position;
      break;
    case 2: {
      if (file.content != nullptr) {
        base = static_cast<uint32_t>(file.content->size());
        break;
      }
      struct stat info {};
      if (::fstat(file.fd, &info) != 0) return Fail(dos_error::kAccessDenied);
      base = static_cast<uint32_t>(info.st_size);
      break;
    }
    default:
      return Fail(kInvalidMethod);
  }
  // For methods 1 and 2 CX:DX is signed. DOS adds it in 32 bits and reports no error for a
  // pointer moved before the start of the file; the pointer then lies far past the end.
  file.position = base + offset;
  return DosResult{true, static_cast<uint16_t>(file.position), file.position};
}

DosResult Dos::Close(uint16_t handle) {
  const auto it = files_.find(handle);
  if (it == files_.end()) return Fail(dos_error::kInvalidHandle);
  if (it->second.fd >= 0) ::close(it->second.fd);
  files_.erase(it);
  return DosResult{true, 0, 0};
}

void Dos::CloseAll() {
  for (const auto& [handle, file] : files_) {
    if (file.fd >= 0) ::close(file.fd);
  }
  files_.clear();
}

}  // namespace emag::pc
