#include "src/data/dat_format.h"

#include <algorithm>

namespace emag::data {

DatRecordHeader DecodeDatHeader(const uint8_t* header) {
  DatRecordHeader decoded;
  const size_t title_length = std::min<size_t>(header[0], kDatMaxTitle);
  decoded.title.assign(reinterpret_cast<const char*>(header + 1), title_length);
  uint32_t length = 0;
  for (size_t i = 0; i < 4; ++i) {
    length |= static_cast<uint32_t>(header[kDatTitleFieldBytes + i]) << (8 * i);
  }
  decoded.length = static_cast<int32_t>(length);
  return decoded;
}

std::vector<uint8_t> EncodeDatRecord(std::string_view title, const std::vector<uint8_t>& payload) {
  const std::string_view kept = title.substr(0, kDatMaxTitle);
  std::vector<uint8_t> record(kDatHeaderBytes + payload.size(), 0);
  record[0] = static_cast<uint8_t>(kept.size());
  std::copy(kept.begin(), kept.end(), record.begin() + 1);
  const auto length = static_cast<uint32_t>(payload.size());
  for (size_t i = 0; i < 4; ++i) {
    record[kDatTitleFieldBytes + i] = static_cast<uint8_t>(length >> (8 * i));
  }
  std::copy(payload.begin(), payload.end(), record.begin() + kDatHeaderBytes);
  return record;
}

}  // namespace emag::data
