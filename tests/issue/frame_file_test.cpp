// The issue's frame file: what each key makes of the frame, and every kind of bad line giving
// its one warning while the design's value stays.
#include "src/issue/frame_file.h"

#include <gtest/gtest.h>

#include <map>

#include "src/pc/memory.h"
#include "src/screen/crunch.h"

namespace emag::issue {
namespace {

// Files beside the frame file, by their names in lower case.
ReadBeside Beside(std::map<std::string, std::vector<uint8_t>> files) {
  // The map is captured by copy, so the reader can outlive the call that made it. A file that is
  // not in the map gives nullopt, and the error text is left untouched.
  return [files](const std::string& name, std::string&) -> std::optional<std::vector<uint8_t>> {
    std::string lower = name;
    // The cast to unsigned char matters: tolower is undefined for the negative values a signed
    // char can hold.
    for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    const auto found = files.find(lower);
    if (found == files.end()) return std::nullopt;
    return found->second;
  };
}

// Compares field by field, so a new part of the frame has to be added here before the tests can
// notice a change in it. The parsed name and the problems are left to the callers.
void ExpectSameFrame(const driver::Frame& a, const driver::Frame& b) {
  EXPECT_EQ(a.MenuTitles, b.MenuTitles);
  EXPECT_EQ(a.HintLine, b.HintLine);
  EXPECT_EQ(a.Viewer.HeaderImage, b.Viewer.HeaderImage);
  EXPECT_EQ(a.Viewer.ArticleTitle, b.Viewer.ArticleTitle);
  EXPECT_EQ(a.Viewer.ProgressLegend, b.Viewer.ProgressLegend);
  EXPECT_EQ(a.CreditsLine, b.CreditsLine);
  EXPECT_EQ(a.LastLine, b.LastLine);
}

TEST(FrameFile, EachKeySetsItsPartOfTheFrame) {
  // Five rows of 'H' in 4Eh as a BIN picture, and one cell that shows the header is its own.
  std::vector<uint8_t> header;
  // 400 cells of two bytes, character then attribute, make 800 bytes: five rows of 80 columns.
  for (int i = 0; i < 400; ++i) header.insert(header.end(), {'H', 0x4E});
  header[0] = 'X';
  // The text also covers what an editor may leave behind: a byte order mark, both kinds of line
  // end, blank lines, and blanks around keys and values. Keys are taken in any case, and so is the
  // value of title.
  const FrameFile parsed = ParseFrameFile(
      "\xEF\xBB\xBF# an issue of our own\r\n"
      "; another comment\n"
      "\n"
      "  MENU1 =  Stories  \n"
      "menu4=pix \xE2\x96\x91 art\n"  // UTF-8 for code page 437's light shade
      "hint = |0Eread |0Fme\n"
      "header = HEAD.BIN\n"
      "title = Article\n"
      "legend = 0123456789abcdefghijklmn\n"
      "closing1 = so long\n"
      "closing2 = # and thanks\n"
      "name =  Caf\xC3\xA9 \xE2\x96\x91 7  \n",
      Beside({{"head.bin", header}}), "frame.ini");
  // The message after << is evaluated only when the check fails, so front() is not called on an
  // empty list.
  EXPECT_TRUE(parsed.problems.empty()) << parsed.problems.front().Line();
  const driver::Frame& frame = parsed.frame;
  const driver::Frame design = driver::DesignFrame();
  // Each menu key fills two neighbouring titles that differ in their pipe colours: menu1 sets 0
  // and 1, and menu4 sets 6 and 7. The first letter gets a colour of its own.
  EXPECT_EQ(frame.MenuTitles[0], "|0FS|07tories");
  EXPECT_EQ(frame.MenuTitles[1], "|0AS|0Btories");
  // Index 2 belongs to menu2, which the text leaves out, so the design's title must still be
  // there.
  EXPECT_EQ(frame.MenuTitles[2], design.MenuTitles[2]);
  // The three UTF-8 bytes of the shade character have become the single byte B0.
  EXPECT_EQ(frame.MenuTitles[6], "|0Fp|07ix \xB0 art|07");
  EXPECT_EQ(frame.MenuTitles[7], "|0Ap|0Bix \xB0 art|07");
  EXPECT_EQ(frame.HintLine, "|0Eread |0Fme");
  EXPECT_TRUE(frame.Viewer.ArticleTitle);
  EXPECT_EQ(frame.Viewer.ProgressLegend, "0123456789abcdefghijklmn");
  EXPECT_EQ(frame.CreditsLine, "so long");
  // A value that starts with # is text: the sign opens a comment only at the start of a line.
  EXPECT_EQ(frame.LastLine, "# and thanks");
  // The name comes back in UTF-8, through code page 437, its outer blanks gone.
  EXPECT_EQ(parsed.name, "Caf\xC3\xA9 \xE2\x96\x91 7");
  // The header decodes to the picture's cells.
  pc::Memory memory;
  // HeaderImage is kept in crunched form, so it is unpacked into emulated text memory before it
  // can be compared with the plain cells.
  screen::DecodeCrunched(memory, frame.Viewer.HeaderImage.data(), 0,
                         static_cast<uint16_t>(frame.Viewer.HeaderImage.size()));
  for (size_t i = 0; i < header.size(); ++i) {
    // ASSERT stops at the first wrong byte, where EXPECT could report up to 800 of them.
    ASSERT_EQ(memory.Read8(pc::kTextSegment, static_cast<uint16_t>(i)), header[i]) << i;
  }
}

TEST(FrameFile, TheDefaultFileIsTheDesignsFrame) {
  // No files are offered beside it, so this also proves that the default text asks for no picture.
  const FrameFile parsed = ParseFrameFile(DefaultFrameFile(), Beside({}), "frame.ini");
  EXPECT_TRUE(parsed.problems.empty()) << parsed.problems.front().Line();
  ExpectSameFrame(parsed.frame, driver::DesignFrame());
  // The name is there, commented out: an issue without one is named by its folder.
  EXPECT_NE(DefaultFrameFile().find("\n# name = "), std::string::npos);
  EXPECT_EQ(parsed.name, "");
}

TEST(FrameFile, EachBadLineWarnsOnceAndKeepsTheDesignsValue) {
  // One row more than the viewer's header holds: 6 * 160 = 960 bytes of 80-column cells.
  const std::vector<uint8_t> six_rows(6 * 160, 0x20);
  const struct {
    const char* line;
    // Searched for as a part of the problem's line, so an entry may leave out the position or the
    // end of the message. Those that begin with "frame.ini:1:" also pin the file and line.
    const char* warning;
  } kCases[] = {
      {"colour = red", "frame.ini:1: unknown key \"colour\"; ignored"},
      {"just words", "frame.ini:1: not a key = value line; ignored"},
      {"menu2 = fifteen letters",
       "frame.ini:1: menu2 is longer than 14 characters; the reader's own"},
      {"menu3 =", "frame.ini:1: menu3 is empty"},
      {"menu1 = |0Cred", "frame.ini:1: menu1 is plain text, without pipe codes"},
      {"menu5 = five", "unknown key \"menu5\""},
      {"title = both", "frame.ini:1: title is article or fixed, not \"both\""},
      {"legend = short", "frame.ini:1: the legend must be 24 characters; this one is 5"},
      {"closing2 = 0123456789012345678901234567890123456789012345678901234567890123456789"
       "0123456789",
       "frame.ini:1: closing2 is longer than 79 characters"},
      {"header = gone.ans",
       "frame.ini:1: the header gone.ans is missing; the reader's own is used"},
      {"header = ../up.ans", "the header is a file beside frame.ini, not \"../up.ans\""},
      {"header = head.png", "the header head.png is not .ans, .xb or .bin"},
      {"header = tall.bin", "the header tall.bin is 6 rows; the viewer's header holds 5"},
      {"header = bad.xb", "the header bad.xb: "},
      {"name =   ", "frame.ini:1: the name is empty; the folder's is used"},
      {"name = 0123456789012345678901234567890123456789012345678901234567890",
       "frame.ini:1: the name is longer than 60 characters; the folder's is used"},
  };
  for (const auto& c : kCases) {
    // bad.xb holds just the four signature bytes, so its contents end before the rest of an XBIN
    // header. Only the start of that message is checked, since the remainder comes from reading
    // the picture.
    const FrameFile parsed = ParseFrameFile(
        c.line, Beside({{"tall.bin", six_rows}, {"bad.xb", {'X', 'B', 'I', 'N'}}}), "frame.ini");
    // One mistake must give one warning and no follow-up. ASSERT also guards the problems[0]
    // below.
    ASSERT_EQ(parsed.problems.size(), 1u) << c.line;
    EXPECT_NE(parsed.problems[0].Line().find(c.warning), std::string::npos)
        << c.line << "\n"
        << parsed.problems[0].Line();
    ExpectSameFrame(parsed.frame, driver::DesignFrame());
    EXPECT_EQ(parsed.name, "") << c.line;
  }
  // The limit counts the characters shown: 52 letters are one too many, and the three characters
  // of |0F add nothing.
  const FrameFile long_hint =
      ParseFrameFile("hint = |0F" + std::string(52, 'h'), Beside({}), "frame.ini");
  ASSERT_EQ(long_hint.problems.size(), 1u);
  EXPECT_NE(long_hint.problems[0].Line().find("the hint shows more than 51 characters"),
            std::string::npos);
  // A code cut short shows nothing, and takes the character that cuts it short with it.
  EXPECT_TRUE(ParseFrameFile("hint = |x" + std::string(51, 'h'), Beside({}), "f").problems.empty());
  // 51 cells fit, the pipe code not counted.
  EXPECT_TRUE(
      ParseFrameFile("hint = |0F" + std::string(51, 'h'), Beside({}), "f").problems.empty());
}

TEST(FrameFile, WhatTheReaderCannotShowAsWrittenIsSaidOnceAndShownAsWritten) {
  const struct {
    // Some lines are split into two literals before a 5, because a hex escape takes in every hex
    // digit that follows: \xAD5 would be read as one escape.
    std::string line;
    // A warning for # needs a blank before the sign and a blank or the line's end after it, so
    // "issue #2" passes. A question mark that was typed is no sign of a failed conversion and
    // passes too.
    std::string warning;  // "" for none
    // In code page 437 bytes: é is 82. The euro sign, which that page lacks, is spelled out as EUR
    // without a warning.
    std::string shown;    // the closing line the reader writes
  } kCases[] = {
      // A CR in the middle would move the console's cursor back to the start of the row.
      {"closing1 = one\rtwo", "frame.ini:1: closing1 holds a control character; it shows as \"?\"",
       "one?two"},
      {"closing1 = bell\x07", "closing1 holds a control character", "bell?"},
      {"closing1 = \xE4\xB8\xAD"
       "5",
       "closing1 holds a character with no code page 437 form", "?5"},
      {"closing1 = \xE2\x82\xAC"
       "5",
       "", "EUR5"},
      {"closing1 = caf\xC3\xA9", "", "caf\x82"},
      {"closing1 = see you # a note", "closing1's value goes on past \"#\"", "see you # a note"},
      {"closing1 = see you #", "closing1's value goes on past \"#\"", "see you #"},
      {"closing1 = issue #2 soon", "", "issue #2 soon"},
      {"closing1 = what? why?", "", "what? why?"},
  };
  for (const auto& c : kCases) {
    const FrameFile parsed = ParseFrameFile(c.line, Beside({}), "frame.ini");
    if (c.warning.empty()) {
      EXPECT_TRUE(parsed.problems.empty()) << c.line << "\n" << parsed.problems.front().Line();
    } else {
      ASSERT_EQ(parsed.problems.size(), 1u) << c.line;
      EXPECT_NE(parsed.problems[0].Line().find(c.warning), std::string::npos)
          << c.line << "\n"
          << parsed.problems[0].Line();
    }
    // Checked with and without a warning: these findings change at most single characters, and the
    // line is not replaced by the design's.
    EXPECT_EQ(parsed.frame.CreditsLine, c.shown) << c.line;
  }
}

TEST(FrameFile, TheFilesItNamesAreItsHeaderPictures) {
  // Names keep their spelling, and every usable header line counts, not just the last. Commented
  // lines, paths out of the folder and types other than .ans, .xb and .bin are passed over.
  EXPECT_EQ(FrameFileNames("menu1 = Stories\nheader = Top.BIN\r\n# header = old.ans\n"
                           "header = ../up.ans\nheader = logo.png\n HEADER = b.xb"),
            (std::vector<std::string>{"Top.BIN", "b.xb"}));
  EXPECT_TRUE(FrameFileNames("").empty());
}

TEST(IssueName, TheFrameFilesNameElseThePacksFolderElseTheArchiveOrFolder) {
  const struct {
    // The name from the frame file wins over everything else when it is not empty.
    const char* frame_name;
    const char* where;
    // Says how to read where: an archive loses its extensions, both of them for .tar.gz, while for
    // a folder the last real part is taken, past a closing slash or "/.".
    bool archive;
    // The folder inside a pack, or "" when there is none. Its last part names the issue, so
    // "issues/one/" gives "one".
    const char* folder;
    const char* expected;
  } kCases[] = {
      {"Our Issue", "/x/krond07.zip", true, "", "Our Issue"},
      {"", "/x/krond07.zip", true, "", "krond07"},
      {"", "/x/krond07.tar.gz", true, "", "krond07"},
      {"", "/x/pack.zip", true, "issues/one/", "one"},
      {"", "/x/pack.zip", true, "two", "two"},
      {"", "/x/mags/krond07/", false, "", "krond07"},
      {"", "/x/mags/krond07/.", false, "", "krond07"},
      // A folder's name can hold anything; what is shown holds no control character.
      {"", "/x/bad\x1B[2Jname", false, "", "bad\\x1b[2Jname"},
  };
  for (const auto& c : kCases) {
    const std::string name = IssueName(c.frame_name, c.where, c.archive, c.folder);
    EXPECT_EQ(name, c.expected) << c.where << " " << c.folder;
    // Compared as unsigned, since bytes from 80h up would be negative in a signed char and fail
    // the check.
    for (const char ch : name) EXPECT_GE(static_cast<unsigned char>(ch), 0x20) << c.where;
  }
}

}  // namespace
}  // namespace emag::issue
