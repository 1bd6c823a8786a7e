/*
 * Turns one art file into the bytes of one DAT record, or into nothing when a step fails.
 * BuildRecord checks the name, reads, loads the art, picks a title and checks the sizes in that
 * order, and leaves at the first failure, so each step can rely on those before it. Problems go to
 * the caller's list; a warning is added there without stopping the record.
 */
#include "src/issue/build/record.h"

#include "src/art/text.h"
#include "src/data/dat_format.h"

namespace emag::issue::build {

namespace {

// A problem of the record, at the line that names it, or at its file without one.
Problem AtSource(const RecordSource& source, Level level, const std::string& message) {
  if (source.origin.empty()) return {level, source.path.string(), 0, 0, message};
  return {level, source.origin, source.origin_line, 0, source.path.string() + ": " + message};
}

// Art drawn with iCE colours means its bright backgrounds, but the intro, the exit screen and
// the viewer run with blinking on.
void WarnOfIceArt(const RecordSource& source, const dat::Art& art, std::vector<Problem>& problems) {
  if (!art.ice) return;
  size_t count = 0;
  // Cells are pairs of a character and its attribute, so the odd bytes are the attributes. Bit
  // 0x80 is a bright background under iCE colours and blinking otherwise: 0x9F is counted, 0x1F is
  // not.
  for (size_t i = 1; i < art.cells.size(); i += 2) count += (art.cells[i] & 0x80) != 0;
  if (count == 0) return;
  problems.push_back({Level::kWarning, source.path.string(), 0, 0,
                      "drawn with iCE colours, but the reader shows this file's records with "
                      "blinking on: " +
                          std::to_string(count) +
                          " cells with a bright background will blink instead"});
}

}  // namespace

std::optional<std::vector<uint8_t>> BuildRecord(const RecordSource& source,
                                                const dat::ImportOptions& options, bool blinking,
                                                const ReadSource& read,
                                                std::vector<Problem>& problems) {
  // Checked by name before the read, so that a file of another kind is never opened.
  if (!IsArtName(source.path)) {
    problems.push_back(AtSource(source, Level::kError, kNotArt));
    return std::nullopt;
  }
  std::string error;
  const std::optional<std::vector<uint8_t>> bytes = read(source.path, error);
  if (!bytes) {
    if (source.origin.empty()) {
      // The reader's message is passed on as it came, without the path that AtSource would put
      // before it.
      problems.push_back({Level::kError, "", 0, 0, error});
    } else {
      problems.push_back({Level::kError, source.origin, source.origin_line, 0, error});
    }
    return std::nullopt;
  }
  const std::optional<LoadedArt> loaded = LoadArt(source.path, *bytes, options, problems);
  if (!loaded) return std::nullopt;
  if (blinking) WarnOfIceArt(source, loaded->art, problems);
  std::string title;
  // `has_title` decides, not the text: an empty title given by the caller stays empty. An empty
  // SAUCE title does not count, and the file's name is used instead.
  const bool from_sauce = !source.has_title && loaded->sauce && !loaded->sauce->title.empty();
  if (source.has_title) {
    // Converted before the length check, so that size() counts CP437 characters: an "é" is two
    // bytes in UTF-8 but one here. A SAUCE title is taken without conversion.
    title = dat::ToCp437(source.title);
  } else if (from_sauce) {
    title = loaded->sauce->title;
  } else {
    title = dat::ToCp437(source.path.stem().string());
  }
  if (title.size() > data::kDatMaxTitle) {
    const char* const how = source.has_title ? "shorten it"
                            : from_sauce
                                ? "it comes from the SAUCE record; give one with TITLE=PATH"
                                : "it comes from the file's name; give one with TITLE=PATH";
    problems.push_back(AtSource(source, Level::kError,
                                "the title \"" + dat::Cp437ToUtf8(title) + "\" has " +
                                    std::to_string(title.size()) +
                                    " characters; a title has at most 19 (" + how + ")"));
    return std::nullopt;
  }
  const dat::Art& art = loaded->art;
  // At 160 bytes a row, 409 rows make 65440 bytes and pass, while 410 rows make 65600 and are
  // refused, since the reader would not show the last row.
  if (art.cells.size() >= 65536) {
    problems.push_back(AtSource(
        source, Level::kError,
        "the payload would be " + std::to_string(art.cells.size()) + " bytes (" +
            std::to_string(art.rows()) +
            " rows); of a payload of 65536 bytes or more the reader shows only the first 65440 "
            "(409 rows)"));
    return std::nullopt;
  }
  return data::EncodeDatRecord(title, art.cells);
}

}  // namespace emag::issue::build
