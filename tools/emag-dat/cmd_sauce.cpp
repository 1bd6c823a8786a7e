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

template <size_t N>
std::string NameOf(uint8_t value, const char* const (&names)[N]) {
  return value < N ? names[value] : "unknown";
}

std::string DataTypeName(uint8_t type) {
  static const char* const kNames[] = {"none",        "character", "bitmap",  "vector",    "audio",
                                       "binary text", "XBin",      "archive", "executable"};
  return NameOf(type, kNames);
}

// The file type's meaning depends on the data type; binary text keeps half its width there.
std::string FileTypeName(uint8_t data_type, uint8_t file_type) {
  static const char* const kCharacter[] = {"ASCII",  "ANSi", "ANSiMation", "RIP script", "PCBoard",
                                           "Avatar", "HTML", "source",     "TundraDraw"};
  static const char* const kBitmap[] = {"GIF", "PCX", "LBM/IFF", "TGA", "FLI", "FLC", "BMP",
                                        "GL",  "DL",  "WPG",     "PNG", "JPG", "MPG", "AVI"};
  static const char* const kVector[] = {"DXF", "DWG", "WPG", "3DS"};
  static const char* const kAudio[] = {
      "MOD",   "669",    "STM",    "S3M",     "MTM",  "FAR", "ULT", "AMF",  "DMF",
      "OKT",   "ROL",    "CMF",    "MID",     "SADT", "VOC", "WAV", "SMP8", "SMP8S",
      "SMP16", "SMP16S", "PATCH8", "PATCH16", "XM",   "HSC", "IT"};
  static const char* const kArchive[] = {"ZIP", "ARJ", "LZH", "ARC", "TAR",
                                         "ZOO", "RAR", "UC2", "PAK", "SQZ"};
  switch (data_type) {
    case kSauceDataTypeCharacter:
      return NameOf(file_type, kCharacter);
    case 2:
      return NameOf(file_type, kBitmap);
    case 3:
      return NameOf(file_type, kVector);
    case 4:
      return NameOf(file_type, kAudio);
    case 7:
      return NameOf(file_type, kArchive);
    case kSauceDataTypeBinaryText:
      return "binary text " + std::to_string(file_type * 2) + " columns wide";
    default:
      return file_type == 0 ? "none" : "unknown";
  }
}

// The flags of character, binary text and XBin files: iCE colours, letter spacing and aspect
// ratio, each by name.
std::string FlagNames(uint8_t flags) {
  static const char* const kSpacing[] = {"letter spacing not given", "8-dot letter spacing",
                                         "9-dot letter spacing", "letter spacing invalid (11b)"};
  static const char* const kAspect[] = {"aspect ratio not given", "stretched (legacy display)",
                                        "square pixels", "aspect ratio invalid (11b)"};
  std::string out = (flags & kSauceFlagIce) != 0 ? "iCE colours" : "blinking";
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
  Line("data type", std::to_string(s.data_type) + " (" + DataTypeName(s.data_type) + ")");
  Line("file type",
       std::to_string(s.file_type) + " (" + FileTypeName(s.data_type, s.file_type) + ")");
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
  const bool has_flags = text_art || s.data_type == kSauceDataTypeBinaryText;
  Line("flags", std::string(hex) + (has_flags ? " (" + FlagNames(s.flags) + ")" : ""));
  Line("font", s.font_name);
  for (const std::string& c : s.comments) Line("comment", c);
  if (s.comments_missing) {
    PrintLine(stdout, "%s: the record promises comment lines that are not there", file.c_str());
  }
  return kExitOk;
}

}  // namespace emag::dat
