/*
 * Source bytes come through a ReadSource, a function the caller may replace, and LoadArt turns the
 * bytes it is handed into art without opening the path itself: there the path only picks the
 * parser and names the file in messages. A failure comes back as an empty optional with its reason
 * beside it, a string from the reader or an entry in the problem list from LoadArt.
 */
#include "src/issue/build/art_source.h"

#include <cerrno>
#include <cstring>

#include "src/art/ansi.h"
#include "src/art/bin.h"
#include "src/art/text.h"
#include "src/art/xbin.h"
#include "src/common/ascii.h"
#include "src/common/bounded_file.h"

namespace emag::issue::build {

namespace fs = std::filesystem;

ReadSource ReadRegularFile() {
  return [](const fs::path& path, std::string& error) -> std::optional<std::vector<uint8_t>> {
    common::BoundedFile file = common::ReadBoundedFile(path.string(), kMaxSourceBytes);
    const std::string shown = path.string() + ": ";
    switch (file.problem) {
      case common::BoundedFile::Problem::kNone:
        return std::vector<uint8_t>(file.content->begin(), file.content->end());
      case common::BoundedFile::Problem::kNotRegular:
        error = shown + "is " + file.kind + ", not a regular file";
        return std::nullopt;
      case common::BoundedFile::Problem::kTooLarge:
        error = shown + "is too large (at most " + std::to_string(kMaxSourceBytes) + " bytes)";
        return std::nullopt;
      case common::BoundedFile::Problem::kCannotOpen:
      case common::BoundedFile::Problem::kCannotRead:
        break;
    }
    // A directory can also get this far as an errno, and is then worded like the other files that
    // are not regular ones.
    error = shown + (file.error_number == EISDIR
                         ? std::string("is a directory, not a regular file")
                         : "cannot be read: " + std::string(std::strerror(file.error_number)));
    return std::nullopt;
  };
}

bool IsArtName(const fs::path& path) {
  const std::string ext = common::AsciiLower(path.extension().string());
  return ext == ".ans" || ext == ".xb" || ext == ".bin" || ext == ".txt";
}

std::optional<LoadedArt> LoadArt(const fs::path& path, const std::vector<uint8_t>& bytes,
                                 const dat::ImportOptions& options,
                                 std::vector<Problem>& problems) {
  const std::string ext = common::AsciiLower(path.extension().string());
  const dat::SauceSplit split = dat::ReadSauce(bytes.data(), bytes.size());
  LoadedArt loaded;
  loaded.sauce = split.sauce;
  dat::ArtError error;
  bool ok = false;
  if (ext == ".ans") {
    ok = dat::ParseAnsi(bytes.data(), bytes.size(), options, loaded.art, error);
  } else if (ext == ".xb") {
    ok = dat::ParseXBin(bytes.data(), bytes.size(), options, loaded.art, error);
  } else if (ext == ".bin") {
    ok = dat::ParseBin(bytes.data(), bytes.size(), options, loaded.art, error);
  } else if (ext == ".txt") {
    // Pipe codes are read in text whatever the caller asked for, so the switch is set on a copy of
    // its options.
    dat::ImportOptions text_options = options;
    text_options.pipe_codes = true;
    // Text stops at content_size, so that a SAUCE record at the end is not imported as characters;
    // the other parsers get the whole file.
    ok = dat::ImportText(bytes.data(), split.content_size, text_options, loaded.art, error);
  } else {
    problems.push_back({Level::kError, path.string(), 0, 0, kNotArt});
    return std::nullopt;
  }
  if (!ok) {
    problems.push_back({Level::kError, path.string(), error.line, error.column, error.message});
    return std::nullopt;
  }
  // Reached only when the parser succeeded: a failed one reports its single error, and notes it
  // had gathered are dropped.
  for (const std::string& note : loaded.art.notes) {
    problems.push_back({Level::kNote, path.string(), 0, 0, note});
  }
  for (const dat::ArtWarning& warning : loaded.art.warnings) {
    problems.push_back(
        {Level::kWarning, path.string(), warning.line, warning.column, warning.message});
  }
  return loaded;
}

}  // namespace emag::issue::build
