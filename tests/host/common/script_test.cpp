/*
 * Checks how script text turns into ScriptWord values: key names to 16-bit words, prefixed words
 * to kinds with a key, frame count or file name, and bad input to a message. ParseScript is pinned
 * to two outcomes here: words with no error, or an error with no words. Most tests walk a table
 * and stream the input or index, so a failure names its case.
 */
#include "src/host/common/script.h"

#include <gtest/gtest.h>

#include "src/host/common/key_names.h"

namespace emag::host {
namespace {

using Kind = ScriptWord::Kind;

// Each word is laid out as the BIOS returns it, scan code in the high byte and character in the
// low one: "a" is 0x1E61, scan code 0x1E and 0x61. Case doesn't matter, so "A" gives the same
// word, and the grey keys differ from their plain twins by a low byte of 0xE0.
TEST(KeyNames, NamedKeysLettersAndDigits) {
  const struct {
    const char* name;
    uint16_t word;
  } kCases[] = {
      {"esc", 0x011B},       {"ENTER", 0x1C0D},      {"kp-enter", 0xE00D},  {"space", 0x3920},
      {"f1", 0x3B00},        {"F10", 0x4400},        {"f11", 0x8500},       {"f12", 0x8600},
      {"up", 0x4800},        {"down", 0x5000},       {"left", 0x4B00},      {"right", 0x4D00},
      {"pgup", 0x4900},      {"pgdn", 0x5100},       {"home", 0x4700},      {"end", 0x4F00},
      {"ins", 0x5200},       {"del", 0x5300},        {"grey-up", 0x48E0},   {"Grey-Down", 0x50E0},
      {"grey-left", 0x4BE0}, {"grey-right", 0x4DE0}, {"grey-pgup", 0x49E0}, {"grey-pgdn", 0x51E0},
      {"grey-home", 0x47E0}, {"grey-end", 0x4FE0},   {"grey-ins", 0x52E0},  {"grey-del", 0x53E0},
      {"a", 0x1E61},         {"A", 0x1E61},          {"q", 0x1071},         {"m", 0x326D},
      {"z", 0x2C7A},         {"1", 0x0231},          {"9", 0x0A39},         {"0", 0x0B30},
  };
  for (const auto& c : kCases) {
    // Comparing whole optionals makes an unknown name a plain mismatch instead of a read from an
    // empty optional.
    EXPECT_EQ(KeyWordForName(c.name), std::optional<uint16_t>(c.word)) << c.name;
  }
  // Near misses must fail too: a longer spelling, a bare prefix, two letters. "ctrl-break" is a
  // script word with its own kind, not a key with a word.
  for (const char* unknown : {"", "escape", "f13", "-", "grey-", "ctrl-break", "aa"}) {
    EXPECT_FALSE(KeyWordForName(unknown)) << unknown;
  }
}

// Prefixes ignore case while file names keep theirs. Key digits are hexadecimal and may be fewer
// than four (key:7 is 0x0007), but frame counts are decimal. A # ends the word it touches, so
// s.json#tail names s.json, and the bad words behind the first # do no harm.
TEST(ParseScript, EveryKindOfWordInOrder) {
  const ParsedScript parsed = ParseScript(
      "  esc\tKEY:e00d key:7 ctrl-break # a comment with bad words: zz key:xyz\n"
      "WAIT:12 wait:0 Wait:END shot:Menu.png mem:m.bin font:FONT state:s.json#tail\n");
  ASSERT_FALSE(parsed.error) << *parsed.error;
  const struct {
    Kind kind;
    uint16_t key_word;
    uint64_t frames;
    const char* file_name;
  } kExpected[] = {
      {Kind::kKey, 0x011B, 0, ""},  {Kind::kKey, 0xE00D, 0, ""},     {Kind::kKey, 0x0007, 0, ""},
      {Kind::kCtrlBreak, 0, 0, ""}, {Kind::kWait, 0, 12, ""},        {Kind::kWait, 0, 0, ""},
      {Kind::kWaitEnd, 0, 0, ""},   {Kind::kShot, 0, 0, "Menu.png"}, {Kind::kMem, 0, 0, "m.bin"},
      {Kind::kFont, 0, 0, "FONT"},  {Kind::kState, 0, 0, "s.json"},
  };
  // Must stop the test on a mismatch, because the loop indexes kExpected by the parsed count.
  ASSERT_EQ(parsed.words.size(), std::size(kExpected));
  for (size_t i = 0; i < parsed.words.size(); ++i) {
    const ScriptWord& word = parsed.words[i];
    EXPECT_EQ(word.kind, kExpected[i].kind) << i;
    EXPECT_EQ(word.key_word, kExpected[i].key_word) << i;
    EXPECT_EQ(word.frames, kExpected[i].frames) << i;
    EXPECT_EQ(word.file_name, kExpected[i].file_name) << i;
  }
}

// The extension is matched without regard to case. A second record: may follow the first with no
// stop between them, as b.gif and c.webm do, and the stop word carries no file name.
TEST(ParseScript, RecordingsByTheirNamesExtensionAndTheirEnd) {
  const ParsedScript parsed =
      ParseScript("record:Clip.MP4 wait:3 RECORD:STOP record:b.gif record:c.webm record:stop");
  ASSERT_FALSE(parsed.error) << *parsed.error;
  const struct {
    Kind kind;
    const char* file_name;
  } kExpected[] = {{Kind::kRecord, "Clip.MP4"}, {Kind::kWait, ""},         {Kind::kRecordStop, ""},
                   {Kind::kRecord, "b.gif"},    {Kind::kRecord, "c.webm"}, {Kind::kRecordStop, ""}};
  ASSERT_EQ(parsed.words.size(), std::size(kExpected));
  for (size_t i = 0; i < parsed.words.size(); ++i) {
    EXPECT_EQ(parsed.words[i].kind, kExpected[i].kind) << i;
    EXPECT_EQ(parsed.words[i].file_name, kExpected[i].file_name) << i;
  }
}

TEST(ParseScript, EmptyAndCommentOnlyScripts) {
  for (const char* text : {"", "   \n\t", "# nothing\n  # at all"}) {
    const ParsedScript parsed = ParseScript(text);
    EXPECT_FALSE(parsed.error) << text;
    EXPECT_TRUE(parsed.words.empty()) << text;
  }
}

TEST(ParseScript, ABadWordFailsTheWholeScriptAndSaysWhy) {
  const char* kKey = "not a key name";
  const char* kHex = "1 to 4 hexadecimal digits";
  const char* kWait = "a number of frames or \"end\"";
  const char* kDump = "a dump name is a plain file name";
  const char* kPrefix = "is none of key:, wait:";
  const char* kRecordName = "a recording's name is a plain file name";
  const char* kRecordFormat = "a recording's name ends in .mp4, .webm, .mkv or .gif";
  // The 19-digit wait would still fit in 64 bits, so the parser's limit is tighter than the type
  // of the frame count.
  const struct {
    const char* word;
    const char* why;
  } kCases[] = {
      {"escape", kKey},
      {"f13", kKey},
      {"key:", kHex},
      {"key:12345", kHex},
      {"key:12g4", kHex},
      {"wait:", kWait},
      {"wait:-1", kWait},
      {"wait:1.5", kWait},
      {"wait:x", kWait},
      {"wait:1234567890123456789", kWait},
      {"shot:", kDump},
      {"shot:../x.png", kDump},
      {"shot:/dir/x.png", kDump},
      {"mem:a/b", kDump},
      {"font:a\\b", kDump},
      {"state:..", kDump},
      {"state:.", kDump},
      {"frobnicate:x", kPrefix},
      {"record:", kRecordName},
      {"record:../a.mp4", kRecordName},
      {"record:a.avi", kRecordFormat},
      {"record:mp4", kRecordFormat},
      {"record:stop", "no record:NAME before it"},
  };
  for (const auto& c : kCases) {
    // Good words stand on both sides, so the empty list checked below shows that words already
    // parsed are dropped. No recording is open here, which is what makes record:stop an error.
    const ParsedScript parsed = ParseScript(std::string("esc wait:1 ") + c.word + " enter");
    ASSERT_TRUE(parsed.error) << c.word;
    EXPECT_NE(parsed.error->find(std::string(c.word) + ": "), std::string::npos) << *parsed.error;
    EXPECT_NE(parsed.error->find(c.why), std::string::npos) << *parsed.error;
    EXPECT_EQ(parsed.error->find('\n'), std::string::npos);
    EXPECT_TRUE(parsed.words.empty());
  }
}

TEST(ParseScript, ABinaryFileIsShownInItsErrorNotObeyed) {
  // The first bytes of an executable, and a word that would retitle the terminal, alone and
  // inside a dump's name.
  const struct {
    // A std::string with an explicit length keeps the two NUL bytes, where a C string would end at
    // the first. The literal is split after \x7f because the E would otherwise be read as another
    // hex digit.
    std::string text;
    // The expected start of the message: control bytes appear as \x and two digits, and the lone
    // 0x9B, which isn't valid UTF-8, as the replacement character EF BF BD.
    std::string shown;
  } kCases[] = {
      {std::string("\x7f"
                   "ELF\x02\x01\x01\0\0",
                   9),
       "bad script word \\x7fELF\\x02\\x01\\x01\\x00\\x00: "},
      {"esc \x1b]2;TITLE\x07", "bad script word \\x1b]2;TITLE\\x07: "},
      {"shot:\x1b[2J\x9b.png/", "bad script word shot:\\x1b[2J\xEF\xBF\xBD.png/: "},
      // A file without a space: a word of a megabyte, shown by its start and its length.
      {std::string(1 << 20, '\x01'), "bad script word " +
                                         [] {
                                           std::string shown;
                                           // The cut counts bytes of the word, not characters
                                           // shown: 60 bytes of 0x01 become 240 characters.
                                           for (int i = 0; i < 60; ++i) shown += "\\x01";
                                           return shown;
                                         }() +
                                         "... (1048576 bytes): not a key name"},
      {std::string(100'000, 'z') + ":x", "bad script word " + std::string(60, 'z') +
                                             "... (100002 bytes): \"" + std::string(60, 'z') +
                                             "... (100000 bytes):\" is none of"},
  };
  for (const auto& c : kCases) {
    const ParsedScript parsed = ParseScript(c.text);
    ASSERT_TRUE(parsed.error) << c.shown;
    // rfind from position 0 can only match at the very start, so this is a prefix test.
    EXPECT_EQ(parsed.error->rfind(c.shown, 0), 0u) << *parsed.error;
    for (const char byte : *parsed.error) {
      // Without the cast, a signed char such as 0xEF would be negative and pass for a control
      // byte.
      EXPECT_FALSE(static_cast<unsigned char>(byte) < 0x20 || byte == 0x7F) << *parsed.error;
    }
  }
}

TEST(IsPlainFileName, OnlyNamesInTheDirectoryItself) {
  for (const char* good : {"a", "shot.png", ".hidden", "a.b.c", "x-1_2"}) {
    EXPECT_TRUE(IsPlainFileName(good)) << good;
  }
  // Two dots in a row are refused even inside a name, as in x..y, and a backslash counts as a
  // separator like a slash.
  for (const char* bad : {"", ".", "..", "a/b", "/abs", "a\\b", "x..y", "../up"}) {
    EXPECT_FALSE(IsPlainFileName(bad)) << bad;
  }
}

}  // namespace
}  // namespace emag::host
