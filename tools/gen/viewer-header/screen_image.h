// Reads a text-mode screen image kept as text: the characters as they show (UTF-8, code page
// 437's graphic forms) and, separately, a colour letter for every cell.
//
//   # comments, and blank lines, anywhere outside the two grids
//   colour r 04        the letter r stands for attribute 04h (two hexadecimal digits)
//   text               then one line per row: "|", 80 characters, "|"
//   colours            then as many lines: "|", 80 colour letters, "|"
//
// The bars keep trailing spaces visible and safe from editors. Both grids have the same
// number of rows; every colour letter used must be declared before the grid.
#pragma once

#include <cstdint>
#include <istream>
#include <string>
#include <vector>

namespace emag::gen {

// Fills `cells` with rows of 80 (character, attribute) pairs and returns true; on a malformed
// image returns false with `error` naming the line and, where it matters, the column.
bool ParseScreenImage(std::istream& in, std::vector<uint8_t>& cells, int& rows, std::string& error);

}  // namespace emag::gen
