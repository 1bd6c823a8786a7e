// Titles and headings with pipe codes as the reader writes them, for the pictures and pages
// that show them.
#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace emag::dat {

// One row of 80 cells holding `text` as the reader's screen writer writes it with pipe codes
// from column 1, starting in light grey on black; cells it leaves alone are 0 (black). Text
// past column 80 is dropped.
std::vector<uint8_t> PipeTextCells(std::string_view text);

// `text` without its pipe codes: the characters that take a cell.
std::string PipeTextPlain(std::string_view text);

}  // namespace emag::dat
