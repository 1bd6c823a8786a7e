// One record of a DAT file as `extract` and `render` take it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "src/issue/build/dat_check.h"
#include "src/issue/build/dat_scan.h"

namespace emag::dat {

struct RecordPayload {
  std::string title;
  std::vector<uint8_t> bytes;  // the payload as the file holds it
  std::vector<uint8_t> cells;  // the same, filled out to whole rows with blank cells
  DatRole role = DatRole::kOther;

  int rows() const;
};

// Throws InputError when the file has no record `number` or the record is cut short.
RecordPayload ReadRecord(const std::filesystem::path& file, int number);

// The same from the bytes of `file`, already read and laid out as `scan`; `file` names it in
// messages and gives its role.
RecordPayload RecordOf(const std::filesystem::path& file, const std::vector<uint8_t>& bytes,
                       const DatScan& scan, int number);

}  // namespace emag::dat
