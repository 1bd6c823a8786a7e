// Console text output: the text output of a Pascal run time's screen unit.
//
// It writes straight into screen memory at the hardware cursor, in its text attribute, and
// moves the cursor; a line break goes to column 1 of the next row and scrolls the 80x25 screen
// up at the bottom. It is not DOS standard output and cannot be redirected.
#pragma once

#include <cstdint>
#include <string_view>

namespace emag::pc {

class Machine;

class Console {
 public:
  explicit Console(Machine& machine) : machine_(machine) {}

  // Sets mode 3 unless the BIOS video mode is 7 or 0 to 3, takes the text attribute from the
  // cell under the cursor (blink bit cleared), and points int 1Bh at the unit's own break
  // handler, which ends the program with exit code 255 at its next call into the machine.
  void Init();
  void Write(std::string_view text);
  void WriteLn(std::string_view text = {});
  uint8_t text_attribute() const { return text_attribute_; }

 private:
  void Put(uint8_t ch);
  void NextRow();
  Machine& machine_;
  uint8_t text_attribute_ = 0x07;
  // The cursor while a write call runs, from 0; the BIOS holds it between calls.
  uint8_t row_ = 0;
  uint8_t column_ = 0;
};

}  // namespace emag::pc
