#include "tools/emag-dat/pipe_text.h"

#include <string>

#include "src/art/art.h"
#include "src/pc/machine.h"
#include "src/pc/memory.h"
#include "src/screen/console_objects.h"

namespace emag::dat {

namespace {

// The reader's own screen writer, on a machine of the tool's own; row 1 of its text window is
// cleared before each string and read back after it.
class Row {
 public:
  Row() : writer_(machine_, 1, 1, 80, 25) {}

  screen::ScreenWriter& Cleared() {
    for (uint16_t i = 0; i < 2 * kRowBytes; ++i) memory().Write8(pc::kTextSegment, i, 0);
    return writer_;
  }
  std::vector<uint8_t> Cells() {
    std::vector<uint8_t> cells(kRowBytes);
    for (uint16_t i = 0; i < kRowBytes; ++i) cells[i] = memory().Read8(pc::kTextSegment, i);
    return cells;
  }

 private:
  pc::Memory& memory() { return machine_.memory(); }
  pc::Machine machine_;
  screen::ScreenWriter writer_;
};

Row& TheRow() {
  static Row row;
  return row;
}

}  // namespace

std::vector<uint8_t> PipeTextCells(std::string_view text) {
  TheRow().Cleared().WritePipe(1, 1, text);
  return TheRow().Cells();
}

std::string PipeTextPlain(std::string_view text) {
  // Every character written in attribute 01h, so the cells it took stand out from the cleared
  // ones, whatever the characters are.
  TheRow().Cleared().WriteStripped(1, 1, 0x01, text);
  const std::vector<uint8_t> cells = TheRow().Cells();
  std::string out;
  for (size_t x = 0; x < static_cast<size_t>(kColumns) && cells[2 * x + 1] == 0x01; ++x) {
    out += static_cast<char>(cells[2 * x]);
  }
  return out;
}

}  // namespace emag::dat
