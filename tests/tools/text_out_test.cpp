// `emag-dat text`: a record's cells as UTF-8, plain and with colours.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/tools/tool_run.h"

namespace emag::dat {
namespace {

using namespace std::string_literals;

TEST(TextOut, MapsCodePage437AndDropsTheBlanksAtRowEnds) {
  ToolDir dir;
  // Row 1: glyphs of the control range, the shades and blocks, letters and signs of the upper
  // half; NUL and FFh inside the row; blanks at its end in a coloured background.
  std::vector<uint8_t> cells = TextRows({
      "\x01\x1b\x7f \xb0\xc4\xdb \x82\xe1\x9b A\x00"s
      "B\xff"
      "C",
      "",
      "   indented",
  });
  cells[2 * 30 + 1] = 0x47;  // a blank on red
  // A last row that the payload cuts after two cells.
  cells.insert(cells.end(), {'x', 0x07, 'y', 0x07});
  dir.Write("a.dat", DatFile({{"one", cells}}));

  const ToolRun run = dir.Run("text a.dat 1");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "\u263a\u2190\u2302 \u2591\u2500\u2588 \u00e9\u00df\u00a2 A B C\n"
            "\n"
            "   indented\n"
            "xy\n");
}

TEST(TextOut, AnsiKeepsColoursAsTheReaderShowsThem) {
  ToolDir dir;
  std::vector<uint8_t> row = TextRows({"AB"});
  row[1] = 0x0C;  // light red on black
  row[3] = 0xC1;  // blue on light red with bright backgrounds, else blinking blue on red
  row[2 * 5] = ' ';
  row[2 * 5 + 1] = 0x20;  // a green blank at the row's end stays, for its colour
  const std::string dat = DatFile({{"one", row}});
  dir.Write("other.dat", dat);
  dir.Write("INTRFACE.DAT", dat);

  EXPECT_EQ(dir.Run("text other.dat 1 --ansi").out,
            "\x1b[0;91;40mA\x1b[0;5;34;41mB\x1b[0;37;40m   \x1b[0;30;42m \x1b[0m\n");
  EXPECT_EQ(dir.Run("text INTRFACE.DAT 1 --ansi").out,
            "\x1b[0;91;40mA\x1b[0;34;101mB\x1b[0;37;40m   \x1b[0;30;42m \x1b[0m\n");
}

TEST(TextOut, AllRecordsAndErrors) {
  ToolDir dir;
  dir.Write("a.dat", DatFile({{"first", TextRows({"one"})}, {"second", TextRows({"two", "2"})}}));
  ToolRun run = dir.Run("text a.dat --all");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "--- record 1: first\none\n--- record 2: second\ntwo\n2\n");

  run = dir.Run("text a.dat 3");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("has no record 3"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "");
  EXPECT_EQ(dir.Run("text a.dat").status, 2);
  EXPECT_EQ(dir.Run("text missing.dat 1").status, 1);
}

TEST(TextOut, ReadsAMemberOfAnArchive) {
  ToolDir dir;
  std::vector<uint8_t> row = TextRows({"AB"});
  row[3] = 0xC1;  // bright light red background in an interface screen, else blinking red
  dir.Write("pack/one/INTRFACE.DAT", DatFile({{"first", TextRows({"one"})}, {"second", row}}));
  dir.Write("pack/two/misc.dat", DatFile({{"intro", TextRows({"two"})}}));
  ASSERT_EQ(std::system(
                ("cd '" + dir.path().string() + "/pack' && zip -q -r ../pack.zip one two").c_str()),
            0);
  const struct {
    const char* args;
    int status;
    const char* out;  // or, for a failure, part of standard error
  } cases[] = {
      {"text pack.zip:one/intrface.dat 2 --ansi", 0, "A\x1b[0;34;101mB\x1b[0m\n"},
      {"text pack.zip:ONE/Intrface.Dat --all", 0,
       "--- record 1: first\none\n--- record 2: second\nAB\n"},
      {"text pack.zip:two/misc.dat 1", 0, "two\n"},
      {"text pack.zip:one/misc.dat 1", 1, "pack.zip:one: no misc.dat in it"},
      {"text pack.zip:misc.dat 1", 1,
       "pack.zip holds 2 issues: one, two; name one as pack.zip:ISSUE/misc.dat"},
      {"text pack.zip:one/intrface.dat 3", 1, "has no record 3"},
  };
  for (const auto& c : cases) {
    const ToolRun run = dir.Run(c.args);
    EXPECT_EQ(run.status, c.status) << c.args << ": " << run.err;
    if (c.status == 0) {
      EXPECT_EQ(run.out, c.out) << c.args;
    } else {
      EXPECT_NE(run.err.find(c.out), std::string::npos) << c.args << ": " << run.err;
    }
  }
}

}  // namespace
}  // namespace emag::dat
