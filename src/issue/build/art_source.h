// The art files an issue is built from, by their extension: .ans, .xb, .bin and .txt.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "src/art/art.h"
#include "src/art/sauce.h"
#include "src/issue/build/problem.h"

namespace emag::issue::build {

// No source a reader can use comes near this; it keeps a wrong name from filling memory.
inline constexpr size_t kMaxSourceBytes = size_t{64} << 20;

// Reads a source: its bytes, or nothing with `error` set to a message that names the file.
using ReadSource = std::function<std::optional<std::vector<uint8_t>>(
    const std::filesystem::path& path, std::string& error)>;

// The regular file at the path, of at most kMaxSourceBytes, read without waiting on a FIFO.
ReadSource ReadRegularFile();

struct LoadedArt {
  dat::Art art;
  std::optional<dat::Sauce> sauce;
};

inline constexpr char kNotArt[] = "is not art emag reads (.ans, .xb, .bin or .txt)";

// Whether the name ends in .ans, .xb, .bin or .txt, in any case.
bool IsArtName(const std::filesystem::path& path);

// The art in `bytes`, read as `path`'s extension says (in any case): ANSI with its SAUCE
// record, XBin, raw screen memory, or text in UTF-8 or code page 437 with pipe codes. Nothing
// when it cannot be read, with an error in `problems` naming the file, and the line and column
// where the format has them. What the art loses on the way (an XBin's own font, a character
// code page 437 lacks) is added as notes and warnings.
std::optional<LoadedArt> LoadArt(const std::filesystem::path& path,
                                 const std::vector<uint8_t>& bytes,
                                 const dat::ImportOptions& options, std::vector<Problem>& problems);

}  // namespace emag::issue::build
