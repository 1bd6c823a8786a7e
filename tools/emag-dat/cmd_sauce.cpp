/*
 * Prints the SAUCE record at the end of a file, one field to a line. RunSauce reads the file,
 * splits off the record and sends each value through Line, which converts it from code page 437.
 * The data type and file type decide how the tinfo numbers are labelled and whether the flags are
 * spelled out.
 */
#include <cstdio>
#include <string>
#include <vector>

#include "src/art/sauce.h"
#include "src/art/text.h"
#include "tools/emag-dat/commands.h"

namespace emag::dat {

const char kSauceHelp[] =
    "usage: emag-dat sauce FILE\n"
    "\n"
    "Shows the fields of FILE's SAUCE record and its comment lines, or \"no SAUCE record\".\n"
    "FILE may be - for standard input.\n";

namespace {

// The flags of character, binary text and XBin files: iCE colours, letter spacing and aspect
// ratio, each by name.
std::string FlagNames(uint8_t flags) {
  static const char* const kSpacing[] = {"letter spacing not given", "8-dot letter spacing",
                                         "9-dot letter spacing", "letter spacing invalid (11b)"};
  static const char* const kAspect[] = {"aspect ratio not given", "stretched (legacy display)",
                                        "square pixels", "aspect ratio invalid (11b)"};
  std::string out = (flags & kSauceFlagIce) != 0 ? "iCE colours" : "blinking";
  // Bits 1 and 2 choose the spacing and bits 3 and 4 the aspect; the mask of 3 keeps each index
  // within its four names. Flags 0Dh (00001101) give iCE colours, spacing 2 (9-dot) and aspect 1
  // (stretched).
  out += std::string(", ") + kSpacing[(flags >> 1) & 3] + ", " + kAspect[(flags >> 3) & 3];
  if ((flags & 0xE0) != 0) out += ", unknown bits set";
  return out;
}

void Line(const char* name, const std::string& value) {
  PrintLine(stdout, "%-12s %s", name, Cp437ToUtf8(value).c_str());
}

}  // namespace

int RunSauce(Args& args) {
  const std::string file = args.Operands(1, 1)[0];
  const std::vector<uint8_t> bytes = ReadInputFile(file, StandardStream::kAllowed);
  const SauceSplit split = ReadSauce(bytes.data(), bytes.size());
  // A file without a record is an ordinary answer, not an error, so the status is still 0.
  if (!split.sauce) {
    std::printf("no SAUCE record\n");
    return kExitOk;
  }
  const Sauce& s = *split.sauce;
  Line("title", s.title);
  Line("author", s.author);
  Line("group", s.group);
  Line("date", s.date);
  Line("file size", std::to_string(s.file_size));
  Line("data type", std::to_string(s.data_type) + " (" + SauceDataTypeName(s.data_type) + ")");
  Line("file type",
       std::to_string(s.file_type) + " (" + SauceFileTypeName(s.data_type, s.file_type) + ")");
  // In these types the first two tinfo numbers are the width and the line count. Binary text gets
  // no such lines, because SAUCE keeps its width in the file type; other types show all four
  // numbers unnamed.
  const bool text_art = s.data_type == kSauceDataTypeCharacter && s.file_type <= 2;
  if (text_art || s.data_type == kSauceDataTypeXBin) {
    Line("width", std::to_string(s.tinfo[0]) + " columns");
    Line("lines", std::to_string(s.tinfo[1]));
  } else if (s.data_type != kSauceDataTypeBinaryText) {
    for (size_t i = 0; i < 4; ++i) {
      const std::string name = "tinfo" + std::to_string(i + 1);
      Line(name.c_str(), std::to_string(s.tinfo[i]));
    }
  }
  char hex[8];
  std::snprintf(hex, sizeof hex, "%02Xh", s.flags);
  // The hexadecimal value is printed for every type, the names only for text art and binary text.
  const bool has_flags = text_art || s.data_type == kSauceDataTypeBinaryText;
  Line("flags", std::string(hex) + (has_flags ? " (" + FlagNames(s.flags) + ")" : ""));
  Line("font", s.font_name);
  for (const std::string& c : s.comments) Line("comment", c);
  // Comes after the comments that were found, and leaves the status at 0.
  if (s.comments_missing) {
    PrintLine(stdout, "%s: the record promises comment lines that are not there", file.c_str());
  }
  return kExitOk;
}

}  // namespace emag::dat
