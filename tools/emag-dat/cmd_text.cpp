#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "src/art/text.h"
#include "src/issue/build/dat_scan.h"
#include "tools/emag-dat/cell_text.h"
#include "tools/emag-dat/commands.h"
#include "tools/emag-dat/dat_record.h"

namespace emag::dat {

namespace fs = std::filesystem;

const char kTextHelp[] =
    "usage: emag-dat text FILE.dat N [--ansi]\n"
    "       emag-dat text FILE.dat --all [--ansi]\n"
    "\n"
    "Writes the cells of record N (from 1) to standard output as UTF-8 text, one row a line:\n"
    "each code page 437 character as the glyph the screen shows (01h a smiling face, B0h a\n"
    "light shade), NUL and FFh as spaces, the blanks at the end of a row left out. FILE.dat\n"
    "may be an archive's member, PACK.zip:int-art.dat or PACK.zip:ISSUE/int-art.dat.\n"
    "\n"
    "  --ansi  keep the colours as ANSI SGR codes; a record of intrface.dat has bright\n"
    "          backgrounds, any other blinks where attribute bit 7 is set\n"
    "  --all   every record of the file, each after a line \"--- record N: TITLE\"\n";

namespace {

std::string RecordText(const RecordPayload& record, bool ansi) {
  const bool bright_backgrounds = record.role == DatRole::kInterface;
  std::string out;
  for (int y = 0; y < record.rows(); ++y) {
    const uint8_t* row = record.cells.data() + static_cast<size_t>(y) * kRowBytes;
    out += ansi ? RowAnsi(row, bright_backgrounds) : RowText(row);
    out += '\n';
  }
  return out;
}

void Put(const std::string& text) {
  std::fwrite(text.data(), 1, text.size(), stdout);
}

}  // namespace

int RunText(Args& args) {
  const bool ansi = args.Flag("--ansi");
  const bool all = args.Flag("--all");
  const std::vector<std::string> operands = args.Operands(1, all ? 1 : 2);
  if (!all && operands.size() < 2) throw UsageError("a record number or --all is needed");
  const fs::path file = operands[0];
  if (!all) {
    Put(RecordText(ReadRecord(file, ParseRecordNumber(operands[1])), ansi));
    return kExitOk;
  }
  const std::vector<uint8_t> bytes = ReadInputFile(file);
  const DatScan scan = ScanDat(bytes.data(), bytes.size());
  for (size_t n = 1; n <= scan.records.size(); ++n) {
    const RecordPayload record = RecordOf(file, bytes, scan, static_cast<int>(n));
    Put("--- record " + std::to_string(n) + ": " + Cp437ToUtf8(record.title) + "\n");
    Put(RecordText(record, ansi));
  }
  return kExitOk;
}

}  // namespace emag::dat
