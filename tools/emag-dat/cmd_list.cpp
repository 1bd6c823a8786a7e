/*
 * Prints what a scan of a DAT file found, as a table for people or as one JSON object. RunList
 * reads the whole file, scans it once and hands the same DatScan to PrintTable or PrintJson, so
 * both show the same findings. Both ask the scan for notes by record number, with number 0
 * standing for the file as a whole. Titles are held in code page 437 and turned into UTF-8 just
 * before they are printed.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "src/art/art.h"
#include "src/art/text.h"
#include "src/common/visible_text.h"
#include "src/issue/build/dat_scan.h"
#include "tools/emag-dat/commands.h"

namespace emag::dat {

const char kListHelp[] =
    "usage: emag-dat list FILE.dat [--json]\n"
    "\n"
    "Lists the records of a DAT file: number, title (pipe codes as they are), payload length\n"
    "and rows (length / 160), with a note on each thing a reader would trip on: a payload\n"
    "that is not a whole number of rows, a length that runs past the end of the file or is\n"
    "negative, a title length above 19, bytes after the last whole record, more records than\n"
    "a menu shows. FILE.dat may be - for standard input.\n"
    "\n"
    "  --json   the same as one JSON object\n";

namespace {

// A JSON string of `text`, valid UTF-8 whatever the bytes, with every control (C0, DEL and C1)
// escaped, so that the output is also safe to show on a terminal.
std::string Json(const std::string& text) {
  // Made valid first, so that the loop can take a lead byte C2 to have its second byte after it.
  const std::string utf8 = common::ValidUtf8(text);
  std::string out = "\"";
  for (size_t i = 0; i < utf8.size(); ++i) {
    const char c = utf8[i];
    const auto u = static_cast<unsigned char>(c);
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (u < 0x20 || u == 0x7F || common::IsUtf8C1(utf8, i)) {
      char esc[8];
      std::snprintf(esc, sizeof esc, "\\u%04x",
                    u == 0xC2 ? static_cast<unsigned char>(utf8[++i]) : u);
      out += esc;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string JsonNotes(const std::vector<const DatNote*>& notes) {
  std::string out = "[";
  for (size_t i = 0; i < notes.size(); ++i) {
    if (i > 0) out += ", ";
    out += "{\"severity\": " + Json(SeverityName(notes[i]->severity)) +
           ", \"text\": " + Json(notes[i]->text) + "}";
  }
  return out + "]";
}

void PrintJson(const std::string& file, const DatScan& scan) {
  std::printf("{\"file\": %s, \"size\": %llu, \"records\": [", Json(file).c_str(),
              static_cast<unsigned long long>(scan.file_size));
  for (size_t i = 0; i < scan.records.size(); ++i) {
    const DatRecordInfo& r = scan.records[i];
    // The comma goes before every record but the first, so none trails the last one. Rows are
    // whole rows only: a length of 400 gives 400 / 160 = 2, and the 80 bytes left over do not show
    // in this number.
    std::printf(
        "%s\n  {\"record\": %d, \"offset\": %llu, \"title\": %s, \"title_length\": %d, "
        "\"length\": %ld, \"rows\": %ld, \"notes\": %s}",
        i > 0 ? "," : "", r.number, static_cast<unsigned long long>(r.offset),
        Json(Cp437ToUtf8(r.title)).c_str(), r.title_length, static_cast<long>(r.length),
        static_cast<long>(r.length / kRowBytes), JsonNotes(scan.NotesOf(r.number)).c_str());
  }
  // With no records the line break is left out too, and the array closes as [].
  std::printf("%s], \"notes\": %s}\n", scan.records.empty() ? "" : "\n",
              JsonNotes(scan.NotesOf(0)).c_str());
}

void PrintTable(const std::string& file, const DatScan& scan) {
  PrintLine(stdout, "%s: %zu record%s, %llu bytes", file.c_str(), scan.records.size(),
            scan.records.size() == 1 ? "" : "s", static_cast<unsigned long long>(scan.file_size));
  if (!scan.records.empty()) std::printf("%5s  %-19s  %8s  %5s\n", "#", "title", "length", "rows");
  for (const DatRecordInfo& r : scan.records) {
    // Padded by characters, since a code page 437 character may take several UTF-8 bytes.
    std::string title = Cp437ToUtf8(r.title);
    // Each title byte is one character on screen, so the byte count before conversion gives the
    // padding: a 10-byte title gets 9 spaces. The test keeps the unsigned subtraction from
    // wrapping to a huge count for a title longer than 19.
    title.append(r.title.size() < 19 ? 19 - r.title.size() : 0, ' ');
    PrintLine(stdout, "%5d  %s  %8ld  %5ld", r.number, title.c_str(), static_cast<long>(r.length),
              static_cast<long>(r.length / kRowBytes));
    for (const DatNote* n : scan.NotesOf(r.number)) {
      PrintLine(stdout, "%5s  %s: %s", "", SeverityName(n->severity), n->text.c_str());
    }
  }
  for (const DatNote* n : scan.NotesOf(0)) {
    PrintLine(stdout, "%s: %s", SeverityName(n->severity), n->text.c_str());
  }
}

}  // namespace

// Notes do not change the exit status: a file that could be read and scanned gives kExitOk however
// serious they are.
int RunList(Args& args) {
  const bool json = args.Flag("--json");
  const std::string file = args.Operands(1, 1)[0];
  const std::vector<uint8_t> bytes = ReadInputFile(file, StandardStream::kAllowed);
  const DatScan scan = ScanDat(bytes.data(), bytes.size());
  json ? PrintJson(file, scan) : PrintTable(file, scan);
  return kExitOk;
}

}  // namespace emag::dat
