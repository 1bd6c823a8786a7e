#include "src/art/bin.h"

#include "src/art/sauce.h"

namespace emag::dat {

bool ParseBin(const uint8_t* data, size_t size, const ImportOptions& options, Art& art,
              ArtError& error) {
  art = Art{};
  const SauceSplit split = ReadSauce(data, size);
  size_t width = kColumns;
  if (split.sauce && split.sauce->data_type == kSauceDataTypeBinaryText &&
      split.sauce->file_type != 0) {
    width = 2u * split.sauce->file_type;
    art.ice = split.sauce->ice();
  }
  art.ice = art.ice || options.ice;
  if (width != static_cast<size_t>(kColumns) && !options.crop) {
    error = TooWide(width);
    return false;
  }
  const size_t cells = split.content_size / 2;
  const size_t rows = (cells + width - 1) / width;
  if (rows > static_cast<size_t>(kMaxRows)) {
    error = TooTall(rows);
    return false;
  }
  GrowRows(art, static_cast<int>(rows));
  for (size_t i = 0; i < cells; ++i) {
    const size_t x = i % width, y = i / width;
    if (x >= static_cast<size_t>(kColumns)) continue;
    art.cells[y * kRowBytes + x * 2] = data[2 * i];
    art.cells[y * kRowBytes + x * 2 + 1] = data[2 * i + 1];
  }
  if (split.content_size % 2 != 0) art.notes.push_back("the odd last byte is left out");
  if (cells % width != 0) art.notes.push_back("the last row is filled out with blank cells");
  return true;
}

}  // namespace emag::dat
