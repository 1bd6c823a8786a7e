// Art files by their extension, for `build`, `render` and `crunch`.
#pragma once

#include <filesystem>
#include <optional>

#include "src/art/art.h"
#include "src/art/sauce.h"

namespace emag::dat {

struct LoadedArt {
  Art art;
  std::optional<Sauce> sauce;
};

// .ans, .xb, .bin or .txt (in any case). Throws InputError naming the file, and the line and
// column where the format has them. What the art loses on the way (an XBin's own font, a
// character code page 437 lacks) is written to standard error as notes and warnings.
LoadedArt LoadArt(const std::filesystem::path& path, const ImportOptions& options);

}  // namespace emag::dat
