/*
 * Builds a DAT file from items named on the command line and in an optional list file. Each item's
 * text becomes a RecordSource, a path with perhaps a title and the list line it came from; the
 * sources are then converted to record bytes one at a time and written in order, command line
 * items before those of the list. The output is opened ahead of reading the list and committed
 * only after the last record, so an exception on the way skips the commit.
 */
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "src/issue/build/dat_check.h"
#include "src/issue/build/record.h"
#include "tools/emag-dat/commands.h"
#include "tools/emag-dat/load_art.h"

namespace emag::dat {

namespace fs = std::filesystem;

const char kBuildHelp[] =
    "usage: emag-dat build OUT.dat ITEM... [--from LISTFILE] [--force] [--ice] [--crop|--wrap]\n"
    "\n"
    "Makes a DAT file with one record per ITEM, in order. An ITEM is PATH or TITLE=PATH;\n"
    "without a title, the SAUCE title or the file's name without its extension is used.\n"
    "A title may hold pipe codes and has at most 19 characters.\n"
    "\n"
    "Sources, by extension:\n"
    "  .bin   raw screen memory, 160 bytes a row\n"
    "  .ans   ANSI art in code page 437, with its SAUCE record\n"
    "  .xb    XBin, plain or compressed (an embedded font or palette is not used)\n"
    "  .txt   text in UTF-8 or code page 437, light grey on black; typographic quotes,\n"
    "         dashes, the ellipsis and the euro sign become their nearest code page 437\n"
    "         form, and a character without one a ? with a warning. A pipe code, | and\n"
    "         two digits 0-9 or A-F (background, then foreground), colours what follows\n"
    "         it on its line, as in titles: |0F white, |1E yellow on blue; each line\n"
    "         starts light grey on black, and a | without two such digits is a |\n"
    "\n"
    "  --from LISTFILE  more items, one a line as TITLE = PATH or PATH (spaces around = and\n"
    "                   at the ends are dropped; blank lines and lines starting with # are\n"
    "                   skipped; paths are relative to the list file; - reads the list\n"
    "                   from standard input)\n"
    "  --force          replace OUT.dat if it exists\n"
    "  --ice            read ANSI art with iCE colours (bit 7 a bright background)\n"
    "  --crop           cut art wider than 80 columns instead of refusing it\n"
    "  --wrap           break .txt lines longer than 80 columns at spaces, each further\n"
    "                   row keeping the line's indentation\n"
    "\n"
    "The file is written whole or not at all, and never over one of its inputs.\n";

namespace {

using issue::build::RecordSource;

// Strips spaces and tabs only. For "  a b " the first kept index is 2 and the last 4, so three
// characters remain. Blank text returns early, because substr from npos would throw.
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return "";
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// TITLE=PATH, or PATH alone, or a PATH with "=" in its name that exists. In a list file the
// spaces around "=" are the layout's, not the title's or the path's.
RecordSource ParseItem(const std::string& text, const fs::path& base, bool trim) {
  RecordSource item;
  const size_t eq = text.find('=');
  std::error_code ec;
  // The whole text is tried as a path first, so an existing file "a=b.bin" is taken as a path
  // without a title. With the error code overload, a failed lookup counts as no such file instead
  // of throwing. Otherwise the first "=" divides: "Intro=a=b.bin" gives the title "Intro" and the
  // path "a=b.bin".
  if (eq != std::string::npos && !fs::exists(base / text, ec)) {
    item.title = text.substr(0, eq);
    // Set even when the title before "=" is empty, which keeps "=PATH" distinct from a bare PATH.
    item.has_title = true;
    std::string path = text.substr(eq + 1);
    if (trim) item.title = Trim(item.title), path = Trim(path);
    // An absolute path replaces `base` when joined, so only relative ones depend on it.
    item.path = base / path;
  } else {
    item.path = base / (trim ? Trim(text) : text);
  }
  return item;
}

// "-" reads the list from standard input, its paths relative to the current folder.
std::vector<RecordSource> ReadList(const fs::path& list) {
  const std::vector<uint8_t> bytes = ReadInputFile(list, StandardStream::kAllowed);
  std::vector<RecordSource> items;
  int number = 0;
  const std::string text(bytes.begin(), bytes.end());
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without a line break ends at the end of the text; `start` then moves past the
    // size and the loop stops.
    if (end == std::string::npos) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    // Counted before blank lines and # lines are skipped, so that origin_line matches the line in
    // the list file.
    ++number;
    // Trim leaves a carriage return in place, so without this a blank line ending in CR LF would
    // become an item and other paths would end in a stray character.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const std::string trimmed = Trim(line);
    if (trimmed.empty() || trimmed[0] == '#') continue;
    RecordSource item = ParseItem(trimmed, list == "-" ? fs::path() : list.parent_path(), true);
    item.origin = list.string();
    item.origin_line = number;
    items.push_back(std::move(item));
  }
  return items;
}

std::vector<uint8_t> Record(const RecordSource& item, const ImportOptions& options, DatRole role) {
  std::vector<issue::build::Problem> problems;
  // Only the menu and misc roles have their records built as blinking.
  const bool blinking = role == DatRole::kMenu || role == DatRole::kMisc;
  std::optional<std::vector<uint8_t>> record =
      issue::build::BuildRecord(item, options, blinking, InputFileReader(), problems);
  ReportProblems(problems);
  return std::move(*record);
}

}  // namespace

int RunBuild(Args& args) {
  const bool force = args.Flag("--force");
  ImportOptions options;
  options.ice = args.Flag("--ice");
  options.crop = args.Flag("--crop");
  options.wrap = args.Flag("--wrap");
  if (options.crop && options.wrap) throw UsageError("--crop and --wrap cannot be used together");
  const std::optional<std::string> list = args.Option("--from");
  // The options must be gone by now, or Operands would refuse them. With a list the output name
  // alone is enough, even if the list turns out to hold no items; without one at least one ITEM
  // must follow it.
  const std::vector<std::string> operands = args.Operands(list ? 1 : 2, SIZE_MAX);
  const fs::path out = operands[0];

  // The output is opened first: a wrong one fails before any work, and an interrupted build
  // leaves nothing behind however long it reads.
  std::vector<RecordSource> items;
  std::vector<fs::path> inputs;
  for (size_t i = 1; i < operands.size(); ++i) items.push_back(ParseItem(operands[i], "", false));
  // Standard input has no path to compare with the output, so "-" is not among the inputs.
  if (list && *list != "-") inputs.push_back(*list);
  for (const RecordSource& item : items) inputs.push_back(item.path);
  OutputFile file(out, force, inputs, StandardStream::kRefused);
  if (list) {
    for (RecordSource& item : ReadList(*list)) {
      // These paths were unknown when the output was opened with its inputs, so each is checked
      // against it here, before any record is written.
      file.CheckInput(item.path);
      items.push_back(std::move(item));
    }
  }

  size_t bytes = 0;
  for (const RecordSource& item : items) {
    // The role comes from the output's name, not the item's, so all records of one file are built
    // with the same blinking setting.
    const std::vector<uint8_t> record = Record(item, options, RoleOf(out.string()));
    file.Write(record);
    bytes += record.size();
  }
  // Reached only when every record was built and written without an exception; the summary line
  // follows it, so it reports a finished file.
  file.Commit();
  PrintLine(stdout, "%s: %zu record%s, %zu bytes", out.string().c_str(), items.size(),
            items.size() == 1 ? "" : "s", bytes);
  return kExitOk;
}

}  // namespace emag::dat
