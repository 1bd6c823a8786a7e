// A DAT file laid out record by record, with everything about it that a reader would trip on.
// It walks the records the way the reader does, from offset 0 and 24 + L bytes a record, but
// over the whole file at once and without stopping at the first fault it can step past.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace emag::dat {

inline constexpr int kMenuItems = 20;

enum class Severity { kInfo, kWarning, kError };

const char* SeverityName(Severity severity);

struct DatNote {
  Severity severity;
  int record;  // from 1; 0 for the file as a whole
  std::string text;
};

struct DatRecordInfo {
  int number = 0;
  uint64_t offset = 0;   // of the header
  int title_length = 0;  // the length byte as stored
  std::string title;     // as the reader takes it: at most 19 characters
  int32_t length = 0;    // the payload length as stored
  uint64_t payload_offset = 0;
  uint64_t available = 0;  // payload bytes the file really holds
  // The length the reader loads and shows: the whole payload, or the first 65,440 bytes of one
  // of 65,536 bytes or more.
  int32_t loaded_length = 0;
  // Of those, the bytes the file really holds.
  uint64_t LoadedAvailable() const {
    return std::min<uint64_t>(available, static_cast<uint64_t>(loaded_length));
  }
};

struct DatScan {
  uint64_t file_size = 0;
  std::vector<DatRecordInfo> records;
  std::vector<DatNote> notes;

  void AddNote(Severity severity, int record, std::string text);
  bool HasErrors() const;
  // The notes of one record (0: of the file), in the order they were found.
  std::vector<const DatNote*> NotesOf(int record) const;
};

// Lays out `size` bytes of a DAT file. Notes: a title length above 19, a negative length, a
// length that runs past the end of the file, a payload that is not a whole number of rows,
// bytes after the last whole record, more records than a menu shows, payloads of 64 KB or
// more (of which the reader loads only the first 409 rows). The walk stops at a record whose length
// leaves no sound place for the next one.
DatScan ScanDat(const uint8_t* data, size_t size);

}  // namespace emag::dat
