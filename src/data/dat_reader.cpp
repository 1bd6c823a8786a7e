// The reader walks the file as the DOS program did: one 24-byte header read per record, an
// absolute seek over each payload it does not want, and one read of the payload it wants.
// The end-of-file test before every header compares the read position with the file size,
// which the reader learns once, right after the open, by seeking to the end and back.
#include "src/data/dat_reader.h"

#include <algorithm>
#include <array>
#include <optional>

#include "src/data/dat_format.h"
#include "src/pc/dos_calls.h"

namespace emag::data {
namespace {

// The DOS path is the first 79 characters of the name, NUL-terminated.
constexpr size_t kMaxPath = 79;

class DosFile {
 public:
  DosFile(pc::Platform& platform, std::string_view name, uint8_t open_mode) : platform_(platform) {
    std::array<char, kMaxPath + 1> path{};
    const size_t kept = std::min(name.size(), kMaxPath);
    std::copy_n(name.begin(), kept, path.begin());
    const std::optional<uint16_t> handle = pc::dos::Open(platform_, path.data(), open_mode);
    if (!handle) return;
    handle_ = *handle;
    open_ = true;
    size_ = Seek(2, 0);  // int 21h AX=4202h: to the end, for the size
    Seek(0, 0);
  }
  ~DosFile() {
    if (!open_) return;
    pc::dos::Close(platform_, handle_);
  }
  DosFile(const DosFile&) = delete;
  DosFile& operator=(const DosFile&) = delete;

  // The first pass's test and the one before every later header: no open file, a failed
  // operation since, or the read position at or past the end all end the walk.
  bool Usable() const { return open_ && !failed_ && position_ < size_; }

  // Reads up to `count` bytes; returns how many came.
  uint16_t Read(uint8_t* buffer, uint16_t count) {
    const std::optional<uint16_t> read = pc::dos::Read(platform_, handle_, buffer, count);
    if (!read) {
      failed_ = true;
      return 0;
    }
    position_ += *read;
    return *read;
  }

  uint32_t position() const { return position_; }
  void SeekTo(uint32_t position) { position_ = Seek(0, position); }

 private:
  uint32_t Seek(uint8_t method, uint32_t offset) {
    const std::optional<uint32_t> position = pc::dos::Seek(platform_, handle_, method, offset);
    if (!position) {
      failed_ = true;
      return position_;
    }
    return *position;
  }

  pc::Platform& platform_;
  uint16_t handle_ = 0;
  bool open_ = false;
  bool failed_ = false;
  uint32_t position_ = 0;
  uint32_t size_ = 0;
};

}  // namespace

bool DatReader::LoadDatRecord(std::string_view FileName, uint8_t Index, pc::HeapBlock& Block) {
  LastDatLength = 0;
  LoadedDatLength = 0;
  DosFile file(platform_, FileName, FileOpenMode);
  pc::RunTime& run_time = platform_.run_time();
  if (Index == 0) {
    Block = run_time.GetMem(0);
    return false;
  }
  for (unsigned k = 1;; ++k) {
    if (!file.Usable()) {
      // The block of a record past the end is sized from the last header read; nothing of
      // the file goes into it.
      Block = run_time.GetMem(static_cast<uint16_t>(LastDatLength));
      return false;
    }
    std::array<uint8_t, kDatHeaderBytes> header{};
    if (file.Read(header.data(), kDatHeaderBytes) != kDatHeaderBytes) {
      // The file ends inside this header: neither this record nor any after it exists.
      Block = run_time.GetMem(0);
      return false;
    }
    const DatRecordHeader decoded = DecodeDatHeader(header.data());
    LastDatTitle = decoded.title;
    LastDatLength = decoded.length;
    if (decoded.length < 0) {
      // A negative length names no payload and no place for the next record.
      Block = run_time.GetMem(0);
      return false;
    }
    if (k == Index) {
      // A length past 16 bits would wrap in the block's size and in every caller's count; such
      // a record loads its first 409 rows instead, and the records after it keep their places.
      const uint16_t length = static_cast<uint32_t>(decoded.length) >= kDatLongRecordFrom
                                  ? kDatLongRecordLoads
                                  : static_cast<uint16_t>(decoded.length);
      // GetMem zero-fills, so a payload that the file cuts short leaves zeros behind it.
      Block = run_time.GetMem(length + kDatBlockPadding);
      if (length > 0) file.Read(Block.data(), length);
      LoadedDatLength = length;
      return true;
    }
    // Stepping over uses all 32 bits of the length.
    file.SeekTo(file.position() + static_cast<uint32_t>(decoded.length));
  }
}

}  // namespace emag::data
