/*
 * Writes the payload of one DAT record as raw bytes, ANSI art or a PNG picture. RunExtract settles
 * the arguments and the format before it reads the record, then builds the whole output in one
 * byte vector and writes it in a single call at the end, so an error on the way leaves nothing
 * half written. The record's role selects the interface settings for ANSI and PNG.
 */
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "src/art/ansi_writer.h"
#include "src/common/ascii.h"
#include "tools/emag-dat/commands.h"
#include "tools/emag-dat/dat_record.h"
#include "tools/emag-dat/render.h"

namespace emag::dat {

namespace fs = std::filesystem;

const char kExtractHelp[] =
    "usage: emag-dat extract FILE.dat N -o OUT [--format bin|ans|png] [--force]\n"
    "\n"
    "Writes the payload of record N (from 1):\n"
    "  bin   the payload's bytes as they are\n"
    "  ans   ANSI art with a SAUCE record whose title is the record's title\n"
    "  png   a picture of the cells, as 'render' draws them (its options apply: see\n"
    "        'emag-dat help render')\n"
    "Without --format, OUT's extension chooses (.ans, .png, anything else bin).\n";

namespace {

// Case does not matter, so a.PNG gives png; a name without an extension gives bin.
std::string FormatOf(const fs::path& out) {
  const std::string ext = common::AsciiLower(out.extension().string());
  if (ext == ".ans") return "ans";
  if (ext == ".png") return "png";
  return "bin";
}

}  // namespace

int RunExtract(Args& args) {
  const bool force = args.Flag("--force");
  const std::optional<std::string> out_arg = args.Option("-o");
  std::optional<std::string> format = args.Option("--format");
  // Taken whatever the format, so render options given with bin or ans are accepted although only
  // the png branch resolves them.
  const RenderChoices choices = TakeRenderChoices(args);
  const std::vector<std::string> operands = args.Operands(2, 2);
  if (!out_arg) throw UsageError("-o OUT is needed");
  const fs::path file = operands[0], out = *out_arg;
  const int number = ParseRecordNumber(operands[1]);
  if (!format) format = FormatOf(out);
  // Can fail only for a value given with --format, as FormatOf returns one of these three.
  if (*format != "bin" && *format != "ans" && *format != "png") {
    throw UsageError("--format is bin, ans or png");
  }

  const RecordPayload record = ReadRecord(file, number);
  std::vector<uint8_t> bytes;
  if (*format == "bin") {
    bytes = record.bytes;
  } else if (*format == "ans") {
    const AnsiText text = WriteAnsi(record.cells.data(), record.rows());
    if (text.control_cells > 0) {
      PrintLine(stderr,
                "%snote: %d cells hold characters ANSI reads as controls; they are written as "
                "spaces",
                Where(file, number).c_str(), text.control_cells);
    }
    bytes = text.bytes;
    // The SAUCE record is given the size of the text alone, so it has to be made before its own
    // bytes are appended.
    const Sauce sauce = AnsiSauce(record.title, record.rows(), record.role == DatRole::kInterface,
                                  static_cast<uint32_t>(bytes.size()));
    const std::vector<uint8_t> tail = EncodeSauce(sauce);
    bytes.insert(bytes.end(), tail.begin(), tail.end());
  } else {
    // No rows means nothing to draw; bin and ans have no such test and write an empty payload's
    // output.
    if (record.rows() == 0) throw InputError(Where(file, number) + "the payload is empty");
    const bool interface = record.role == DatRole::kInterface;
    // Declared outside the options and kept until RenderPng is done, as the options may refer to
    // the font bytes held here.
    std::vector<uint8_t> font_storage;
    const RenderOptions options =
        ResolveRenderOptions(choices, interface ? "screen" : "vga", interface, font_storage);
    bytes = RenderPng(record.cells.data(), record.rows(), options);
  }
  std::vector<fs::path> inputs{file};
  if (choices.FontFile()) inputs.push_back(*choices.FontFile());
  WriteOutputFile(out, bytes, force, inputs);
  return kExitOk;
}

}  // namespace emag::dat
