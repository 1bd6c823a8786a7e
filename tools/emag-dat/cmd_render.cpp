/*
 * Draws one DAT record or one art file as a PNG. The number of operands decides the source: two
 * mean a DAT file and a record number, one means an art file. Both paths end in the same buffer of
 * cells, along with a default font and a default for bright backgrounds that depend on the source.
 * These defaults are then combined with the command line's choices, and the picture is rendered
 * and written in one step.
 */
#include <filesystem>
#include <string>
#include <vector>

#include "tools/emag-dat/commands.h"
#include "tools/emag-dat/dat_record.h"
#include "tools/emag-dat/load_art.h"
#include "tools/emag-dat/render.h"

namespace emag::dat {

namespace fs = std::filesystem;

const char kRenderHelp[] =
    "usage: emag-dat render FILE.dat N -o OUT.png [options]\n"
    "       emag-dat render ART.ans|ART.xb|ART.bin|ART.txt -o OUT.png [options]\n"
    "\n"
    "Draws the cells as the reader's screen shows them, with the machine's own cell\n"
    "renderer: 16 scan lines a row, as many rows as the picture has. A record of\n"
    "intrface.dat is drawn as the menu screen shows it (the program's font, bright\n"
    "backgrounds); any other in the VGA font with blinking.\n"
    "\n"
    "  --cell 8|9            dots a cell (9)\n"
    "  --font vga|screen|F   the VGA font, the program's own, or a 4096-byte 8x16 font file\n"
    "  --blink-phase on|off  draw blinking characters in their on or off phase (on)\n"
    "  --ice                 bit 7 is a bright background, not blink (also from SAUCE)\n"
    "  --aspect 4:3|off      the monitor's 4:3 shape, lines repeated (720x540 a screen), or\n"
    "                        square pixels (off)\n"
    "  --crop                cut art wider than 80 columns\n"
    "  --wrap                break .txt lines longer than 80 columns at spaces\n"
    "  --force               replace OUT.png if it exists\n";

int RunRender(Args& args) {
  const bool force = args.Flag("--force");
  const RenderChoices choices = TakeRenderChoices(args);
  const bool four_by_three = TakeFourByThree(args);
  // These options reach only LoadArt; a record's cells are already laid out, so --crop and --wrap
  // have no effect on it.
  ImportOptions import;
  import.ice = choices.ice;
  import.crop = args.Flag("--crop");
  import.wrap = args.Flag("--wrap");
  if (import.crop && import.wrap) throw UsageError("--crop and --wrap cannot be used together");
  const std::optional<std::string> out_arg = args.Option("-o");
  const std::vector<std::string> operands = args.Operands(1, 2);
  if (!out_arg) throw UsageError("-o OUT.png is needed");
  const fs::path file = operands[0], out = *out_arg;

  std::vector<uint8_t> cells;
  std::string font_default = "vga";
  bool ice_default = false;
  if (operands.size() == 2) {
    RecordPayload record = ReadRecord(file, ParseRecordNumber(operands[1]));
    // The menu screens are shown with the program's own font and bright backgrounds, so an
    // interface record changes both defaults together. Any other record keeps the VGA font and
    // blinking.
    if (record.role == DatRole::kInterface) font_default = "screen", ice_default = true;
    cells = std::move(record.cells);
  } else {
    LoadedArt loaded = LoadArt(file, import);
    // Read before the cells are moved out of the art; it carries the file's own setting into the
    // defaults.
    ice_default = loaded.art.ice;
    cells = std::move(loaded.art.cells);
  }
  if (cells.empty()) throw InputError(Where(file) + "there is nothing to draw (0 rows)");
  // Declared at this level so that it outlives the RenderPng call, as the options may refer to
  // font bytes kept in it.
  std::vector<uint8_t> font_storage;
  RenderOptions options = ResolveRenderOptions(choices, font_default, ice_default, font_storage);
  // Set after the call above, whose result replaces the whole structure.
  options.four_by_three = four_by_three;
  // A row is 80 cells of two bytes, so 4000 bytes of cells make 25 rows.
  const int rows = static_cast<int>(cells.size() / kRowBytes);
  std::vector<fs::path> inputs{file};
  if (choices.FontFile()) inputs.push_back(*choices.FontFile());
  WriteOutputFile(out, RenderPng(cells.data(), rows, options), force, inputs);
  return kExitOk;
}

}  // namespace emag::dat
