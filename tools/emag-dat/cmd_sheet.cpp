/*
 * Turns one issue into a single PNG contact sheet. RunSheet takes the options and operands from
 * the command line, loads the issue, reports the records that could not be read, has DrawSheet
 * paint the whole picture in memory, encodes it and hands the bytes to WriteOutputFile. Failures
 * leave as UsageError or InputError exceptions, so reaching the end means success.
 */
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "src/common/png/png_file.h"
#include "tools/emag-dat/commands.h"
#include "tools/emag-dat/files.h"
#include "tools/emag-dat/issue.h"
#include "tools/emag-dat/render.h"
#include "tools/emag-dat/sheet.h"

namespace emag::dat {

namespace fs = std::filesystem;

const char kSheetHelp[] =
    "usage: emag-dat sheet PATH [ISSUE] -o SHEET.png [--thumb-width W] [--columns N]\n"
    "                      [--aspect 4:3|off] [--force]\n"
    "\n"
    "Draws a whole issue on one picture: for each menu its name and a grid of its items,\n"
    "each the first screen (25 rows) of its record as the reader shows it: the intro and\n"
    "the exit screen, the two interface screens (the program's font, bright backgrounds),\n"
    "every article (the VGA font, blinking characters in their on phase), scaled down\n"
    "smoothly, with its title under it in the VGA font. PATH is an issue's folder or\n"
    "archive (zip, lzh, rar, 7z, cab, tar), opened as emag opens it: the six DAT files,\n"
    "found in any case, in it or in its one subfolder that holds them; ISSUE names one\n"
    "issue of a pack of several. PATH may also be one DAT file or an archive's member,\n"
    "PACK.zip:int-art.dat. A record that cannot be read is drawn as an empty frame with a\n"
    "note, and said on standard error; the sheet is written all the same. -o - writes the\n"
    "PNG to standard output.\n"
    "\n"
    "  --thumb-width W  pixels across each screen, 16 to 720 (240)\n"
    "  --columns N      items in a row, 1 to 20 (5)\n"
    "  --aspect 4:3|off each screen in the monitor's 4:3 shape, or in square pixels (off)\n"
    "  --force          replace SHEET.png if it exists\n";

int RunSheet(Args& args) {
  const bool force = args.Flag("--force");
  SheetOptions options = TakeSheetOptions(args);
  options.four_by_three = TakeFourByThree(args);
  const std::optional<std::string> out_arg = args.Option("-o");
  const std::vector<std::string> operands = args.Operands(1, 2);
  // Tested before LoadIssue, so a command line without a target fails before any DAT file or
  // archive is opened.
  if (!out_arg) throw UsageError("-o SHEET.png is needed");
  const Issue issue =
      LoadIssue(operands[0], operands.size() > 1 ? operands[1] : "", "emag-dat sheet PATH ISSUE");
  // An unreadable record does not stop the run: it is reported here and the sheet is still drawn.
  ReportUnreadable(issue);
  const Image sheet = DrawSheet(issue, options);
  const std::vector<uint8_t> png =
      common::EncodePng(sheet.pixels.data(), sheet.width, sheet.height);
  // The encoder signals failure by returning no bytes. Stopping here keeps an empty result from
  // reaching WriteOutputFile, so an earlier SHEET.png is not touched.
  if (png.empty()) throw InputError("the PNG encoder failed");
  WriteOutputFile(*out_arg, png, force, issue.Files());
  return kExitOk;
}

}  // namespace emag::dat
