// A picture in text cells, as every importer of outside art delivers it: rows of 80 cells,
// each a character byte of code page 437 and an attribute byte, 160 bytes a row, exactly as
// the reader copies a payload into screen memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace emag::dat {

inline constexpr int kColumns = 80;
inline constexpr int kRowBytes = kColumns * 2;
// Bounds the memory an importer may claim whatever its input says. A payload the reader loads
// whole is below 65536 bytes (410 rows); this leaves room for art rendered on its own.
inline constexpr int kMaxRows = 4096;
// A cell nothing was drawn in: a space, light grey on black, as DOS leaves a cleared screen.
inline constexpr uint8_t kBlankChar = 0x20;
inline constexpr uint8_t kBlankAttr = 0x07;

// Something an importer read with a loss, with its place in the file as for ArtError, for a
// message of the form "FILE:LINE:COLUMN: warning: MESSAGE".
struct ArtWarning {
  std::string message;
  int line = 0;
  int column = 0;
};

struct Art {
  std::vector<uint8_t> cells;  // rows * 160 bytes
  // The picture was drawn with bit 7 as the background's intensity rather than as blink
  // ("iCE colours").
  bool ice = false;
  // Things in the input that emag leaves out, for the tool to report (an embedded font, ...).
  std::vector<std::string> notes;
  std::vector<ArtWarning> warnings;

  int rows() const { return static_cast<int>(cells.size() / kRowBytes); }
};

// Where a parser gave up, for a message of the form "FILE:LINE:COLUMN: MESSAGE". Line and
// column count from 1; 0 means the problem has no place in the file.
struct ArtError {
  std::string message;
  int line = 0;
  int column = 0;
};

struct ImportOptions {
  bool ice = false;   // treat bit 7 as bright background even without a SAUCE flag
  bool crop = false;  // cut art wider than 80 columns instead of refusing it
  bool wrap = false;  // break text lines longer than 80 columns at word boundaries
  // In text, "|" and two digits 0-9 or A-F set the colour of what follows on the line, as the
  // reader's pipe codes do; each line starts light grey on black.
  bool pipe_codes = false;
};

// Makes `art` at least `rows` rows tall, filling new rows with blank cells.
void GrowRows(Art& art, int rows);

// What an importer says of art wider (or narrower) than the reader's 80 columns, and of art
// taller than kMaxRows rows.
ArtError TooWide(size_t columns);
ArtError TooTall(size_t rows);

}  // namespace emag::dat
