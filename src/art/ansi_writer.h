// Cells back into ANSI art, for handing a record to an art editor.
#pragma once

#include <cstdint>
#include <vector>

#include "src/art/sauce.h"

namespace emag::dat {

struct AnsiText {
  std::vector<uint8_t> bytes;  // the art, without SAUCE
  // Cells whose character is one that ANSI reads as a control (tab, line feed, carriage
  // return, 1Ah, escape); they are written as spaces.
  int control_cells = 0;
};

// Writes `rows` rows of 80 cells so that ParseAnsi draws them again: blank cells at the end of
// a row are left out and the row ends with CR LF; a full row ends where the cursor wraps by
// itself. Colours go out as SGR codes with bold for a bright foreground and blink for bit 7.
AnsiText WriteAnsi(const uint8_t* cells, int rows);

// A SAUCE record for the result: an 80-column ANSi picture of `rows` rows, 9-dot letters,
// iCE colours when `ice`.
Sauce AnsiSauce(const std::string& title, int rows, bool ice, uint32_t file_size);

}  // namespace emag::dat
