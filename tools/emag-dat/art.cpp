#include "tools/emag-dat/art.h"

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

}  // namespace emag::dat
