/*
 * Walks a DAT image from offset 0, one header and payload at a time, and keeps a DatRecordInfo for
 * each header it can read. ScanDat appends what it finds through AddNote, and HasErrors and
 * NotesOf later read that same list. Faults become notes instead of a failed return, so a result
 * can hold records and errors together, and the last record may be one with a negative length or a
 * payload cut short.
 */
#include "src/issue/build/dat_scan.h"

#include <algorithm>

#include "src/art/art.h"
#include "src/data/dat_format.h"

namespace emag::dat {

const char* SeverityName(Severity severity) {
  switch (severity) {
    case Severity::kInfo:
      return "note";
    case Severity::kWarning:
      return "warning";
    case Severity::kError:
      return "error";
  }
  return "";
}

void DatScan::AddNote(Severity severity, int record, std::string text) {
  notes.push_back({severity, record, std::move(text)});
}

bool DatScan::HasErrors() const {
  return std::any_of(notes.begin(), notes.end(),
                     [](const DatNote& n) { return n.severity == Severity::kError; });
}

// The pointers go into `notes`, so they hold only while this DatScan lives and until the next
// AddNote, which may move the vector's storage.
std::vector<const DatNote*> DatScan::NotesOf(int record) const {
  std::vector<const DatNote*> out;
  for (const DatNote& n : notes) {
    if (n.record == record) out.push_back(&n);
  }
  return out;
}

DatScan ScanDat(const uint8_t* data, size_t size) {
  DatScan scan;
  scan.file_size = size;
  uint64_t at = 0;
  while (at < size) {
    // Keeps the header decode inside the buffer. With 24-byte headers, a file of 30 bytes that
    // starts with an empty record leaves 6 bytes at offset 24, which get a note for the whole file
    // (record 0).
    if (size - at < data::kDatHeaderBytes) {
      scan.AddNote(Severity::kError, 0,
                   std::to_string(size - at) + " bytes after the last whole record (offset " +
                       std::to_string(at) +
                       ") are less than a record header; the reader takes them "
                       "for a record of its own");
      break;
    }
    DatRecordInfo r;
    r.number = static_cast<int>(scan.records.size()) + 1;
    r.offset = at;
    r.title_length = data[at];
    const data::DatRecordHeader header = data::DecodeDatHeader(data + at);
    r.title = header.title;
    r.length = header.length;
    r.payload_offset = at + data::kDatHeaderBytes;
    const uint64_t left = size - r.payload_offset;
    // The sign is tested before the cast: -1 as an unsigned value would be huge, and the record
    // would seem to hold all the bytes left.
    r.available = r.length < 0 ? 0 : std::min<uint64_t>(left, static_cast<uint64_t>(r.length));
    r.loaded_length = r.length >= static_cast<int64_t>(data::kDatLongRecordFrom)
                          ? data::kDatLongRecordLoads
                          : r.length;
    // Stored before the checks below, so that a record that ends the walk is still listed under
    // the number its notes use.
    scan.records.push_back(r);

    if (r.title_length > data::kDatMaxTitle) {
      scan.AddNote(Severity::kError, r.number,
                   "title length " + std::to_string(r.title_length) + " is above 19");
    }
    if (r.length < 0) {
      scan.AddNote(Severity::kError, r.number,
                   "negative payload length " + std::to_string(r.length) +
                       "; no record after it can be found");
      break;
    }
    if (r.loaded_length != r.length) {
      scan.AddNote(Severity::kWarning, r.number,
                   "a payload of " + std::to_string(r.length) +
                       " bytes is more than the reader loads: it shows the first " +
                       std::to_string(r.loaded_length) + " bytes (" +
                       std::to_string(r.loaded_length / kRowBytes) +
                       " rows) and steps over the rest to the next record");
    }
    // With rows of 160 bytes, a payload of 200 gives 1 row and 40 bytes. The walk goes on, since
    // the next header's place is still known.
    if (r.length % kRowBytes != 0) {
      scan.AddNote(Severity::kWarning, r.number,
                   "payload of " + std::to_string(r.length) +
                       " bytes is not a whole number of rows (" +
                       std::to_string(r.length / kRowBytes) + " rows and " +
                       std::to_string(r.length % kRowBytes) + " bytes)");
    }
    // The length is not negative here, so the cast keeps its value. Stopping when it exceeds
    // `left` also keeps `at` from passing `size`, where `size - at` would wrap around.
    if (static_cast<uint64_t>(r.length) > left) {
      scan.AddNote(Severity::kError, r.number,
                   "payload length " + std::to_string(r.length) +
                       " runs past the end of the file (" + std::to_string(left) + " bytes left)");
      break;
    }
    at = r.payload_offset + static_cast<uint64_t>(r.length);
  }
  if (scan.records.size() > static_cast<size_t>(kMenuItems)) {
    scan.AddNote(Severity::kWarning, 0,
                 std::to_string(scan.records.size()) + " records: a menu shows only the first " +
                     std::to_string(kMenuItems));
  }
  return scan;
}

}  // namespace emag::dat
