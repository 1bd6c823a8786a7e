// A temporary directory that stands for the DOS current directory of a test machine, with
// helpers that write DAT files into it.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "src/data/dat_format.h"
#include "tests/support/temp_dir.h"

namespace emag::data::testing {

using emag::testing::TempDir;

struct Record {
  std::string title;
  std::vector<uint8_t> payload;
};

// `n` payload bytes counting up from `seed`, so that misplaced bytes show.
inline std::vector<uint8_t> Payload(size_t n, uint8_t seed = 1) {
  std::vector<uint8_t> bytes(n);
  for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(seed + i);
  return bytes;
}

class DataDir {
 public:
  const std::filesystem::path& path() const { return dir_.path(); }

  void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes) const {
    std::ofstream out(path() / name, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
  }
  void WriteDat(const std::string& name, const std::vector<Record>& records) const {
    std::vector<uint8_t> bytes;
    for (const Record& record : records) {
      const std::vector<uint8_t> encoded = EncodeDatRecord(record.title, record.payload);
      bytes.insert(bytes.end(), encoded.begin(), encoded.end());
    }
    WriteBytes(name, bytes);
  }

 private:
  TempDir dir_{"emag-data"};
};

// A raw 24-byte header, for headers the encoder would never write.
inline std::vector<uint8_t> RawHeader(uint8_t title_length, const std::string& field,
                                      int32_t length) {
  std::vector<uint8_t> header(kDatHeaderBytes, 0);
  header[0] = title_length;
  for (size_t i = 0; i < field.size() && i < 19; ++i)
    header[1 + i] = static_cast<uint8_t>(field[i]);
  const auto bits = static_cast<uint32_t>(length);
  for (int i = 0; i < 4; ++i) header[20 + i] = static_cast<uint8_t>(bits >> (8 * i));
  return header;
}

}  // namespace emag::data::testing
