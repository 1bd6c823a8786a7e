#include "tools/emag-dat/load_art.h"

#include <algorithm>
#include <string>
#include <vector>

#include "tools/emag-dat/ansi.h"
#include "tools/emag-dat/cli.h"
#include "tools/emag-dat/text.h"
#include "tools/emag-dat/xbin.h"

namespace emag::dat {

namespace {

// Raw screen memory. A SAUCE record of the binary-text kind gives the width as half of its
// file type; anything but 80 columns needs cropping.
bool ParseBin(const std::vector<uint8_t>& bytes, const SauceSplit& split,
              const ImportOptions& options, Art& art, ArtError& error) {
  size_t width = kColumns;
  if (split.sauce && split.sauce->data_type == kSauceDataTypeBinaryText &&
      split.sauce->file_type != 0) {
    width = 2u * split.sauce->file_type;
    art.ice = split.sauce->ice();
  }
  art.ice = art.ice || options.ice;
  if (width != static_cast<size_t>(kColumns) && !options.crop) {
    error = {"the art is " + std::to_string(width) +
             " columns wide, the reader shows 80"
             " (--crop cuts it)"};
    return false;
  }
  const size_t cells = split.content_size / 2;
  const size_t rows = (cells + width - 1) / width;
  if (rows > static_cast<size_t>(kMaxRows)) {
    error = {"the art is " + std::to_string(rows) + " rows tall, more than " +
             std::to_string(kMaxRows)};
    return false;
  }
  GrowRows(art, static_cast<int>(rows));
  for (size_t i = 0; i < cells; ++i) {
    const size_t x = i % width, y = i / width;
    if (x >= static_cast<size_t>(kColumns)) continue;
    art.cells[y * kRowBytes + x * 2] = bytes[2 * i];
    art.cells[y * kRowBytes + x * 2 + 1] = bytes[2 * i + 1];
  }
  if (split.content_size % 2 != 0) art.notes.push_back("the odd last byte is left out");
  if (cells % width != 0) art.notes.push_back("the last row is filled out with blank cells");
  return true;
}

}  // namespace

LoadedArt LoadArt(const std::filesystem::path& path, const ImportOptions& options) {
  const std::vector<uint8_t> bytes = ReadInputFile(path);
  const std::string ext = Lowercase(path.extension().string());
  const SauceSplit split = ReadSauce(bytes.data(), bytes.size());
  LoadedArt loaded;
  loaded.sauce = split.sauce;
  ArtError error;
  bool ok = false;
  if (ext == ".ans") {
    ok = ParseAnsi(bytes.data(), bytes.size(), options, loaded.art, error);
  } else if (ext == ".xb") {
    ok = ParseXBin(bytes.data(), bytes.size(), options, loaded.art, error);
  } else if (ext == ".bin") {
    ok = ParseBin(bytes, split, options, loaded.art, error);
  } else if (ext == ".txt") {
    ok = ImportText(bytes.data(), split.content_size, options, loaded.art, error);
  } else {
    throw InputError(Where(path) + "is not art emag-dat knows (.ans, .xb, .bin or .txt)");
  }
  if (!ok) throw InputError(Where(path, 0, error.line, error.column) + error.message);
  return loaded;
}

}  // namespace emag::dat
