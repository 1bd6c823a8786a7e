// The DAT file format: a plain sequence of titled records from offset 0 to the end of the
// file, numbered from 1, with no file header, count, index or trailer. One record:
//
//   offset  size  field
//        0     1  title length, 0 to 19
//        1    19  title characters (bytes after the title length are ignored)
//       20     4  payload length L, signed 32-bit little-endian
//       24     L  payload, not interpreted here
//
// This is a pure decoder and encoder, shared by the reader and the editors' tool.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace emag::data {

inline constexpr size_t kDatTitleFieldBytes = 20;
inline constexpr size_t kDatHeaderBytes = 24;
inline constexpr uint8_t kDatMaxTitle = 19;
// A record block holds the payload followed by this many zero bytes (two text rows), so that
// a caller copying whole rows past the payload's end reads zeros.
inline constexpr size_t kDatBlockPadding = 320;
// A record of 65,536 bytes or more, whose length does not fit the 16 bits the record block and
// its callers count in, loads only its first 409 whole rows.
inline constexpr uint32_t kDatLongRecordFrom = 65'536;
inline constexpr uint16_t kDatLongRecordLoads = 65'440;

struct DatRecordHeader {
  std::string title;
  int32_t length = 0;
};

// Decodes the 24 header bytes at `header`. A title length above 19 gives the 19 characters
// the field holds.
DatRecordHeader DecodeDatHeader(const uint8_t* header);

// One record: header and payload. A title longer than 19 characters keeps its first 19.
std::vector<uint8_t> EncodeDatRecord(std::string_view title, const std::vector<uint8_t>& payload);

}  // namespace emag::data
