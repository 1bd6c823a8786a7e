#include "tools/emag-dat/art.h"

namespace emag::dat {

void GrowRows(Art& art, int rows) {
  if (rows <= art.rows()) return;
  art.cells.reserve(static_cast<size_t>(rows) * kRowBytes);
  while (art.rows() < rows) {
    for (int x = 0; x < kColumns; ++x) {
      art.cells.push_back(kBlankChar);
      art.cells.push_back(kBlankAttr);
    }
  }
}

}  // namespace emag::dat

