#include "src/art/art.h"

#include <string>
#include <vector>

namespace emag::dat {

void GrowRows(Art& art, int rows) {
  if (rows <= art.rows()) return;
  static const std::vector<uint8_t> kBlankRow = [] {
    std::vector<uint8_t> row(kRowBytes);
    for (size_t i = 0; i < row.size(); i += 2) row[i] = kBlankChar, row[i + 1] = kBlankAttr;
    return row;
  }();
  while (art.rows() < rows) art.cells.insert(art.cells.end(), kBlankRow.begin(), kBlankRow.end());
}

ArtError TooWide(size_t columns) {
  return {"the art is " + std::to_string(columns) + " columns wide, the reader shows " +
              std::to_string(kColumns) + " (--crop cuts it)",
          0, 0};
}

ArtError TooTall(size_t rows) {
  return {
      "the art is " + std::to_string(rows) + " rows tall, more than " + std::to_string(kMaxRows), 0,
      0};
}

}  // namespace emag::dat
