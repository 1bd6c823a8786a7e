#include "tools/emag-dat/load_art.h"

#include <cstdio>
#include <string>
#include <vector>

#include "src/art/ansi.h"
#include "src/art/bin.h"
#include "src/art/text.h"
#include "src/art/xbin.h"
#include "src/common/ascii.h"
#include "tools/emag-dat/cli.h"

namespace emag::dat {

LoadedArt LoadArt(const std::filesystem::path& path, const ImportOptions& options) {
  const std::vector<uint8_t> bytes = ReadInputFile(path);
  const std::string ext = common::AsciiLower(path.extension().string());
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
    ok = ParseBin(bytes.data(), bytes.size(), options, loaded.art, error);
  } else if (ext == ".txt") {
    ok = ImportText(bytes.data(), split.content_size, options, loaded.art, error);
  } else {
    throw InputError(Where(path) + "is not art emag-dat knows (.ans, .xb, .bin or .txt)");
  }
  if (!ok) throw InputError(Where(path, 0, error.line, error.column) + error.message);
  for (const std::string& note : loaded.art.notes) {
    PrintLine(stderr, "%snote: %s", Where(path).c_str(), note.c_str());
  }
  for (const ArtWarning& warning : loaded.art.warnings) {
    PrintLine(stderr, "%swarning: %s", Where(path, 0, warning.line, warning.column).c_str(),
              warning.message.c_str());
  }
  return loaded;
}

}  // namespace emag::dat
