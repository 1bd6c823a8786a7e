// An issue's own frame end to end: the menu names on row 1, the viewer's header picture with
// the article's title in its slot and the issue's legend, the closing lines under the exit
// screen; and an issue whose frame file holds the design's values, or only bad lines, shows
// exactly the frames of one without a frame file.
#include <gtest/gtest.h>

#include "src/issue/frame_file.h"
#include "tests/e2e/menu_fixtures.h"

namespace e2e {
namespace {

constexpr const char* kKeys =
    "space wait:150 mem:menu shot:menu.png enter wait:30 mem:view shot:view.png esc wait:20 "
    "esc wait:end mem:end";
const char* const kDumps[] = {"menu", "menu.png", "view", "view.png", "end"};

void WriteIssue(const TempDir& dir) {
  WriteInterfaces(dir);
  WriteDat(dir / "int-art.dat", {{"|0Cmy story", Article(40)}});
  // Five rows of 'H' in 4Eh, as a BIN picture.
  std::vector<uint8_t> header;
  for (int i = 0; i < 400; ++i) header.insert(header.end(), {'H', 0x4E});
  WriteBytes(dir / "Head.Bin", header);
}

void WriteText(const fs::path& file, const std::string& text) {
  WriteBytes(file, std::vector<uint8_t>(text.begin(), text.end()));
}

RunResult RunIssue(const TempDir& dir) {
  return RunInProcess({"--headless", dir.str(), "--out", dir.str(), "--keys", kKeys});
}

std::string Padded(const std::string& text, size_t cells) {
  return text + std::string(cells - text.size(), ' ');
}

TEST(IssueFrame, TheFrameFileShowsInEveryPartOfTheFrame) {
  TempDir dir;
  WriteIssue(dir);
  WriteText(dir / "FRAME.INI",
            "menu1 = Stories\nmenu2 = boards\nmenu3 = pics\nmenu4 = us\n"
            "hint = |0Eour hint\nheader = head.bin\ntitle = article\n"
            "legend = abcdefghijklmnopqrstuvwx\nclosing1 = so long\nclosing2 = and thanks\n");
  const RunResult run = RunIssue(dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");

  const MemDump menu = ReadMem(dir / "menu");
  // As the reader's own bar does, the last name's segment ends at column 77.
  EXPECT_EQ(menu.Text(1, 1, 80), Padded(" Stories", 20) + Padded("boards", 20) +
                                     Padded("pics", 20) + Padded("us", 17) + std::string(3, '\0'));
  EXPECT_EQ(menu.Attr(2, 1), 0x0A);  // the open menu's initial, then the rest
  EXPECT_EQ(menu.Attr(3, 1), 0x0B);
  EXPECT_EQ(menu.Attr(21, 1), 0x0F);  // a closed menu's
  EXPECT_EQ(menu.Attr(22, 1), 0x07);
  EXPECT_EQ(menu.Text(30, 25, 8), "our hint");
  EXPECT_EQ(menu.Attr(30, 25), 0x0E);

  const MemDump view = ReadMem(dir / "view");
  for (int row = 1; row <= 5; ++row) {
    for (int column = 1; column <= 80; ++column) {
      const bool slot = row == 3 && column >= 22 && column <= 33;
      const bool percent = row == 3 && column >= 36 && column <= 39;
      const bool legend = row == 4 && column >= 17 && column <= 40;
      if (slot || percent || legend) continue;
      ASSERT_EQ(view.Char(column, row), 'H') << column << "," << row;
      ASSERT_EQ(view.Attr(column, row), 0x4E) << column << "," << row;
    }
  }
  EXPECT_EQ(view.Text(22, 3, 12), "my story    ");
  for (int column = 22; column <= 33; ++column) EXPECT_EQ(view.Attr(column, 3), 0x0C) << column;
  EXPECT_EQ(view.Text(17, 4, 24), "abcdefghijklmnopqrstuvwx");

  const MemDump end = ReadMem(dir / "end");
  EXPECT_EQ(end.Text(1, 22, 8), "so long ");
  EXPECT_EQ(end.Text(1, 23, 11), "and thanks ");
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[21], "so long");
  EXPECT_EQ(lines[22], "and thanks");
}

TEST(IssueFrame, ADesignFrameFileOrABadOneShowsTheDesignsFrames) {
  TempDir plain, design, bad;
  for (const TempDir* dir : {&plain, &design, &bad}) WriteIssue(*dir);
  WriteText(design / "frame.ini", emag::issue::DefaultFrameFile());
  WriteText(bad / "frame.ini",
            "colour = red\nheader = gone.ans\nlegend = short\nmenu1 = far too long a name\n");
  const RunResult without = RunIssue(plain);
  const RunResult with_design = RunIssue(design);
  const RunResult with_bad = RunIssue(bad);
  ASSERT_EQ(without.status, 0) << without.err;
  EXPECT_EQ(without.err, "");
  EXPECT_EQ(with_design.err, "");
  EXPECT_EQ(std::count(with_bad.err.begin(), with_bad.err.end(), '\n'), 4) << with_bad.err;
  EXPECT_NE(with_bad.err.find("emag: warning: " + bad.str() +
                              "/frame.ini:2: the header gone.ans is missing"),
            std::string::npos)
      << with_bad.err;
  for (const RunResult* run : {&with_design, &with_bad}) {
    EXPECT_EQ(run->status, 0);
    EXPECT_EQ(run->out, without.out);
  }
  for (const char* dump : kDumps) {
    EXPECT_EQ(ReadBytes(design / dump), ReadBytes(plain / dump)) << dump;
    EXPECT_EQ(ReadBytes(bad / dump), ReadBytes(plain / dump)) << dump;
  }
  // The fixed title text stays in the design's slot.
  EXPECT_EQ(ReadMem(plain / "view").Text(22, 3, 12), "bitch bitch!");
}

TEST(IssueFrame, TheTitleSlotReadsACodeCutShortAsTheDropDownDoes) {
  TempDir dir;
  WriteIssue(dir);
  // "|G" is no code: it shows nothing, and takes the G with it.
  WriteDat(dir / "int-art.dat", {{"|Gmy |0Cstory", Article(40)}});
  WriteText(dir / "frame.ini", "title = article\n");
  const RunResult run = RunIssue(dir);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(ReadMem(dir / "menu").Text(3, 3, 8), "my story");
  const MemDump view = ReadMem(dir / "view");
  EXPECT_EQ(view.Text(22, 3, 12), "my story    ");
  EXPECT_EQ(view.Attr(25, 3), 0x0C);
}

TEST(IssueFrame, AFrameFileThatCannotBeReadIsNamedOnceInItsWarning) {
  TempDir dir;
  WriteIssue(dir);
  WriteText(dir / "FRAME.INI", std::string(64 * 1024 + 1, '#'));
  const RunResult run = RunInProcess({"--headless", dir.str(), "--keys", "wait:1"});
  EXPECT_EQ(run.err, "emag: warning: " + dir.str() +
                         "/FRAME.INI: larger than 65536 bytes; the reader's own frame is used\n");
}

}  // namespace
}  // namespace e2e
