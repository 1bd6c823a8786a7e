#include <cstdio>
#include <string>
#include <vector>

#include "tools/emag-dat/commands.h"
#include "tools/emag-dat/sauce.h"
#include "tools/emag-dat/text.h"

namespace emag::dat {

const char kSauceHelp[] =
    "usage: emag-dat sauce FILE\n"
    "\n"
    "Shows the fields of FILE's SAUCE record and its comment lines, or \"no SAUCE record\".\n"
    "FILE may be - for standard input.\n";

namespace {

const char* DataTypeName(uint8_t type) {
  static const char* const kNames[] = {"none",        "character", "bitmap",  "vector",    "audio",
                                       "binary text", "XBin",      "archive", "executable"};
  return type < sizeof kNames / sizeof kNames[0] ? kNames[type] : "unknown";
}

void Line(const char* name, const std::string& value) {
  std::printf("%-12s %s\n", name, Cp437ToUtf8(value).c_str());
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
  Line("file type", std::to_string(s.file_type));
  if (s.data_type == kSauceDataTypeCharacter) {
    Line("width", std::to_string(s.tinfo[0]));
    Line("lines", std::to_string(s.tinfo[1]));
  } else {
    for (size_t i = 0; i < 4; ++i) {
      const std::string name = "tinfo" + std::to_string(i + 1);
      Line(name.c_str(), std::to_string(s.tinfo[i]));
    }
  }
  std::string flags = std::to_string(s.flags);
  if (s.ice()) flags += " (iCE colours)";
  Line("flags", flags);
  Line("font", s.font_name);
  for (const std::string& c : s.comments) Line("comment", c);
  if (s.comments_missing) {
    std::printf("%s: the record promises comment lines that are not there\n", file.c_str());
  }
  return kExitOk;
}

}  // namespace emag::dat
