// One record of a DAT file as `extract` and `render` take it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/emag-dat/dat_check.h"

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

}  // namespace emag::dat
