// Whole runs of emag --terminal in tmux panes: what the pane shows against the headless host's
// final screen of the same keys, the pulse, the size rules, and the terminal as every way out
// leaves it.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/fixtures.h"
#include "tests/host/terminal/tmux_pane.h"
#include "tests/host/terminal/vt_screen.h"

namespace emag::host::terminal {
namespace {

using testing::TmuxPane;
using testing::VtCell;
using testing::VtScreen;

constexpr int kRows = 25;

// Two interface screens (24 rows of 'A' in 1Eh, of 'B' in 2Fh) and one article whose row k
// holds the character 30h + k, in a fresh data directory.
void WriteIssue(const e2e::TempDir& dir) {
  e2e::WriteDat(dir / "intrface.dat", {{"interface 1", e2e::ScreenPayload(24, 'A', 0x1E)},
                                       {"interface 2", e2e::ScreenPayload(24, 'B', 0x2F)}});
  std::vector<uint8_t> article;
  for (int k = 0; k < 60; ++k) {
    for (int column = 0; column < 80; ++column) {
      article.push_back(static_cast<uint8_t>(0x30 + k));
      article.push_back(0x1F);
    }
  }
  e2e::WriteDat(dir / "int-art.dat", {{"article", article}});
}

// The 25 rows the headless host's final screen shows after `keys`.
std::vector<std::string> HeadlessRows(const e2e::TempDir& dir, const std::string& keys) {
  const std::string out = testing::CommandOutput(
      {EMAG_EXECUTABLE, "--headless", "--data-dir", dir.str(), "--out", dir.str(), "--keys", keys});
  std::vector<std::string> lines = e2e::Lines(out);
  if (lines.size() > kRows) lines.erase(lines.begin(), lines.end() - kRows);
  return lines;
}

std::vector<std::string> Padded(std::vector<std::string> rows, size_t count) {
  rows.resize(std::max(rows.size(), count));
  return rows;
}

// Waits until the pane's rows are `expected` and then blank rows; on a timeout the test fails
// showing both.
void ExpectPaneShows(const TmuxPane& pane, const std::vector<std::string>& expected,
                     const std::string& what) {
  auto both = [&] {
    const std::vector<std::string> rows = pane.Rows();
    const size_t count = std::max(rows.size(), expected.size());
    return std::make_pair(Padded(rows, count), Padded(expected, count));
  };
  if (!TmuxPane::WaitFor([&] {
        const auto [rows, want] = both();
        return rows == want;
      })) {
    const auto [rows, want] = both();
    EXPECT_EQ(rows, want) << what;
  }
}

// Waits until emag has set the terminal up: keys sent before then would meet the shell's
// line mode and be echoed on the normal screen. The alternate screen comes after the signal
// handlers and the input mode.
void WaitUntilSetUp(const TmuxPane& pane) {
  ASSERT_TRUE(TmuxPane::WaitFor([&] { return pane.Format("#{alternate_on}") == "1"; }));
}

// After emag has ended: the pane's history and screen hold `picture`, then the wrapper's
// "after" line under it, and nothing more.
void ExpectLeftInTheTerminal(const TmuxPane& pane, std::vector<std::string> picture) {
  picture.push_back("after");
  std::vector<std::string> lines = e2e::Lines(pane.Capture(false, true));
  while (!lines.empty() && lines.back().empty()) lines.pop_back();
  EXPECT_EQ(lines, picture);
}

std::vector<std::string> TerminalCommand(const e2e::TempDir& data) {
  return {EMAG_EXECUTABLE, "--terminal", "--data-dir", data.str()};
}

TEST(TerminalRun, AnArticleAtRestAndScrolledShowsTheHeadlessRowsInUtf8) {
  e2e::TempDir data("emag-terminal-data");
  e2e::TempDir pane_dir("emag-terminal-pane");
  WriteIssue(data);
  TmuxPane pane(pane_dir, 80, 25, TerminalCommand(data), {"COLORTERM=truecolor"});
  WaitUntilSetUp(pane);
  pane.SendKeys({"Space"});
  ExpectPaneShows(pane, HeadlessRows(data, "space wait:150"), "the menu screen");
  pane.SendKeys({"Enter"});
  const std::vector<std::string> article = HeadlessRows(data, "space wait:150 enter wait:150");
  ASSERT_EQ(article.size(), 25u);
  // The viewer's header shows code page 437 art, which must arrive as its Unicode forms.
  bool non_ascii = false;
  for (const std::string& row : article) {
    for (char c : row) non_ascii = non_ascii || static_cast<unsigned char>(c) >= 0x80;
  }
  EXPECT_TRUE(non_ascii);
  ExpectPaneShows(pane, article, "the article at rest");
  // Down scrolls the article to its end, a scan line a frame, and the terminal moves the rows
  // itself as they go by: the end must show exactly as the headless host has it.
  pane.SendKeys({"Down"});
  const std::vector<std::string> end =
      HeadlessRows(data, "space wait:150 enter wait:150 down wait:2000");
  EXPECT_NE(end, article);
  ExpectPaneShows(pane, end, "the article scrolled to its end");
}

TEST(TerminalRun, ThePulseChangesTheColourOfTheTitleAndNothingElse) {
  e2e::TempDir data("emag-terminal-data");
  e2e::TempDir pane_dir("emag-terminal-pane");
  WriteIssue(data);
  TmuxPane pane(pane_dir, 80, 25, TerminalCommand(data), {"COLORTERM=truecolor"});
  WaitUntilSetUp(pane);
  pane.SendKeys({"Space"});
  ExpectPaneShows(pane, HeadlessRows(data, "space wait:150"), "the menu screen");
  const VtScreen before = VtScreen::FromCapture(pane.Capture(true), 25, 80);
  ASSERT_TRUE(before.unknown().empty()) << before.unknown().front();
  VtScreen after = before;
  ASSERT_TRUE(TmuxPane::WaitFor([&] {
    after = VtScreen::FromCapture(pane.Capture(true), 25, 80);
    for (int column = 0; column < 80; ++column) {
      if (!(after.at(0, column) == before.at(0, column))) return true;
    }
    return false;
  })) << "the title never changed";
  // The open menu's title is row 1, columns 2 to 20 (from 1): "intvuz/artiklz" in colours
  // 10 and 11, which are palette entries 58 and 59, then its padding.
  int changed = 0;
  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < 80; ++column) {
      const VtCell& a = before.at(row, column);
      const VtCell& b = after.at(row, column);
      EXPECT_EQ(a.character, b.character) << row << "," << column;
      if (a == b) continue;
      ++changed;
      EXPECT_TRUE(row == 0 && column >= 1 && column <= 19)
          << "a cell outside the title changed: " << row << "," << column;
      EXPECT_EQ(b.foreground.kind, testing::VtColour::Kind::kRgb);
    }
  }
  EXPECT_GE(changed, 1);
}

TEST(TerminalRun, EscEscEndsWithTheExitScreenAndTheClosingLinesInTheNormalScreen) {
  e2e::TempDir data("emag-terminal-data");
  e2e::TempDir pane_dir("emag-terminal-pane");
  WriteIssue(data);
  e2e::WriteDat(data / "misc.dat", {{"intro", e2e::ScreenPayload(25, 'i', 0x17)},
                                    {"exit", e2e::ScreenPayload(25, 'E', 0x4F)}});
  TmuxPane pane(pane_dir, 80, 25, TerminalCommand(data), {"COLORTERM=truecolor"});
  WaitUntilSetUp(pane);
  pane.SendKeys({"Escape"});
  ExpectPaneShows(pane, HeadlessRows(data, "esc wait:150"), "the menu screen");
  pane.SendKeys({"Escape"});
  ASSERT_TRUE(TmuxPane::WaitFor([&] { return pane.ExitStatus().has_value(); }));
  EXPECT_EQ(pane.ExitStatus(), 0);
  EXPECT_EQ(pane.Format("#{alternate_on}"), "0");

  const std::vector<std::string> final_screen = HeadlessRows(data, "esc wait:150 esc wait:end");
  ASSERT_EQ(final_screen.size(), 25u);
  EXPECT_EQ(final_screen[21].substr(0, 12), "- emag: a kr");
  // The final screen's 25 lines, with the top line scrolled into the pane's history.
  ExpectLeftInTheTerminal(pane, final_screen);
}

TEST(TerminalRun, WithoutADisplayPlainEmagShowsTheMagazineInTheTerminal) {
  e2e::TempDir data("emag-terminal-data");
  e2e::TempDir pane_dir("emag-terminal-pane");
  WriteIssue(data);
  // No display named anywhere; standard error goes to a file (the wrapper runs in pane_dir).
  TmuxPane pane(pane_dir, 80, 25,
                {"sh", "-c", "exec \"$@\" 2> stderr.txt", "sh", "env", "-u", "DISPLAY", "-u",
                 "WAYLAND_DISPLAY", "-u", "SDL_VIDEODRIVER", EMAG_EXECUTABLE, data.str()},
                {});
  WaitUntilSetUp(pane);
  pane.SendKeys({"Space"});
  ExpectPaneShows(pane, HeadlessRows(data, "space wait:150"), "the menu screen");
  pane.SendKeys({"C-q"});
  ASSERT_TRUE(TmuxPane::WaitFor([&] { return pane.ExitStatus().has_value(); }));
  EXPECT_EQ(pane.ExitStatus(), 0);
  std::ifstream err(pane_dir / "stderr.txt");
  std::vector<std::string> lines;
  for (std::string line; std::getline(err, line);) lines.push_back(line);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("no display"), std::string::npos) << lines[0];
  EXPECT_NE(lines[0].find("terminal"), std::string::npos) << lines[0];
}

TEST(TerminalRun, ATerminalThatReportsNoSizeCountsAs80x25) {
  e2e::TempDir data("emag-terminal-data");
  e2e::TempDir pane_dir("emag-terminal-pane");
  WriteIssue(data);
  std::vector<std::string> command = {"sh", "-c", "stty rows 0 cols 0; exec \"$@\"", "sh"};
  for (const std::string& word : TerminalCommand(data)) command.push_back(word);
  TmuxPane pane(pane_dir, 80, 25, command, {});
  WaitUntilSetUp(pane);
  pane.SendKeys({"Space"});
  ExpectPaneShows(pane, HeadlessRows(data, "space wait:150"), "the menu screen");
}

TEST(TerminalRun, AsADoorTheLastPictureStaysOnTheOneScreen) {
  e2e::TempDir data("emag-terminal-data");
  e2e::TempDir pane_dir("emag-terminal-pane");
  WriteIssue(data);
  e2e::WriteDat(data / "misc.dat", {{"intro", e2e::ScreenPayload(25, 'i', 0x17)},
                                    {"exit", e2e::ScreenPayload(25, 'E', 0x4F)}});
  std::vector<std::string> command = TerminalCommand(data);
  command.push_back("--charset");
  command.push_back("cp437");
  TmuxPane pane(pane_dir, 80, 25, command, {});
  // The pane takes UTF-8, so only the ASCII parts of the code page's bytes can be read back:
  // the intro's rows, the menu bar, the exit screen and the closing lines.
  ASSERT_TRUE(TmuxPane::WaitFor([&] { return pane.Rows().front() == std::string(80, 'i'); }));
  pane.SendKeys({"Escape"});
  ASSERT_TRUE(
      TmuxPane::WaitFor([&] { return pane.Rows().front().rfind(" intvuz/artiklz", 0) == 0; }));
  pane.SendKeys({"Escape"});
  ASSERT_TRUE(TmuxPane::WaitFor([&] { return pane.ExitStatus().has_value(); }));
  EXPECT_EQ(pane.ExitStatus(), 0);
  EXPECT_EQ(pane.ModeAfter(), pane.ModeBefore());
  EXPECT_EQ(pane.Format("#{cursor_flag}"), "1");
  // No alternate screen: the door's last picture.
  ExpectLeftInTheTerminal(pane, HeadlessRows(data, "esc wait:150 esc wait:end"));
}

TEST(TerminalRun, ASmallPaneShowsAMessageUntilItIsLargeEnoughThenTheCentredPicture) {
  e2e::TempDir data("emag-terminal-data");
  e2e::TempDir pane_dir("emag-terminal-pane");
  WriteIssue(data);
  TmuxPane pane(pane_dir, 60, 20, TerminalCommand(data), {});
  ExpectPaneShows(pane, {"emag needs a terminal of at least 80x25 (this one is 60x20)"},
                  "the message");
  // Keys still work while the picture cannot show.
  pane.SendKeys({"Space"});
  const std::vector<std::string> menu = HeadlessRows(data, "space wait:150");
  pane.Resize(80, 25);
  ExpectPaneShows(pane, menu, "resized to 80x25");

  pane.Resize(100, 31);
  std::vector<std::string> centred(3);
  for (const std::string& row : menu) centred.push_back(row.empty() ? "" : "          " + row);
  centred.resize(31);
  ExpectPaneShows(pane, centred, "resized to 100x31");

  pane.Resize(79, 25);
  ExpectPaneShows(pane, {"emag needs a terminal of at least 80x25 (this one is 79x25)"},
                  "one column too few");
}

TEST(TerminalRun, EveryWayOutRestoresTheTerminal) {
  const struct {
    const char* name;
    int signal;  // 0: Ctrl+Q
    int status;
  } cases[] = {
      {"Ctrl+Q", 0, 0},
      {"SIGTERM", SIGTERM, 143},
      {"SIGINT", SIGINT, 130},
      {"SIGHUP", SIGHUP, 129},
  };
  for (const auto& c : cases) {
    e2e::TempDir data("emag-terminal-data");
    e2e::TempDir pane_dir("emag-terminal-pane");
    WriteIssue(data);
    TmuxPane pane(pane_dir, 80, 25, TerminalCommand(data), {"COLORTERM=truecolor"});
    // The alternate screen comes after the signal handlers: from then on emag is set up.
    ASSERT_TRUE(TmuxPane::WaitFor([&] { return pane.Format("#{alternate_on}") == "1"; })) << c.name;
    ASSERT_TRUE(TmuxPane::WaitFor([&] { return pane.CommandPid().has_value(); })) << c.name;
    pane.SendKeys({"Space"});
    ExpectPaneShows(pane, HeadlessRows(data, "space wait:150"), c.name);
    if (c.signal == 0) {
      pane.SendKeys({"C-q"});
    } else {
      ASSERT_EQ(kill(*pane.CommandPid(), c.signal), 0) << c.name;
    }
    ASSERT_TRUE(TmuxPane::WaitFor([&] { return pane.ExitStatus().has_value(); })) << c.name;
    EXPECT_EQ(pane.ExitStatus(), c.status) << c.name;
    EXPECT_EQ(pane.ModeAfter(), pane.ModeBefore()) << c.name << ": the input mode";
    EXPECT_FALSE(pane.ModeBefore().empty()) << c.name;
    EXPECT_EQ(pane.Format("#{alternate_on}"), "0") << c.name;
    ASSERT_TRUE(TmuxPane::WaitFor([&] { return pane.Rows().front() == "after"; }))
        << c.name << ": the normal screen as it was, then the wrapper's word";
    EXPECT_EQ(pane.Format("#{cursor_flag}"), "1") << c.name << ": the cursor shown";
    const VtScreen screen = VtScreen::FromCapture(pane.Capture(true), 25, 80);
    VtCell plain_a;
    plain_a.character = U'a';
    EXPECT_EQ(screen.at(0, 0), plain_a) << c.name << ": colours reset";
  }
}

// Ctrl+C, the PC's Ctrl-Break that the magazine ignores, says how to quit for two seconds:
// below the picture where the pane has room, over its last row at 80x25 (which then comes
// back); a second Ctrl+C while it shows quits with the status of an interrupt.
TEST(TerminalRun, CtrlCSaysHowToQuitAndTwiceQuits) {
  const struct {
    int rows;
    size_t hint_row;  // from 0
  } cases[] = {{27, 26}, {25, 24}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.rows);
    e2e::TempDir data("emag-terminal-data");
    e2e::TempDir pane_dir("emag-terminal-pane");
    WriteIssue(data);
    TmuxPane pane(pane_dir, 80, c.rows, TerminalCommand(data), {"COLORTERM=truecolor"});
    WaitUntilSetUp(pane);
    pane.SendKeys({"Space"});
    std::vector<std::string> picture = HeadlessRows(data, "space wait:150");
    if (c.rows > kRows) picture.insert(picture.begin(), "");
    ExpectPaneShows(pane, picture, "the article");
    pane.SendKeys({"C-c"});
    std::vector<std::string> hinted = picture;
    hinted.resize(std::max(hinted.size(), c.hint_row + 1));
    hinted[c.hint_row] = "Ctrl+Q quits";
    ExpectPaneShows(pane, hinted, "the hint");
    ExpectPaneShows(pane, picture, "the hint gone, the picture whole");
    EXPECT_FALSE(pane.ExitStatus().has_value());
    pane.SendKeys({"C-c"});
    pane.SendKeys({"C-c"});
    ASSERT_TRUE(TmuxPane::WaitFor([&] { return pane.ExitStatus().has_value(); }));
    EXPECT_EQ(pane.ExitStatus(), 130);
    EXPECT_EQ(pane.ModeAfter(), pane.ModeBefore());
  }
}

// A SIGHUP ignored on purpose (nohup, a trap) stays ignored: emag runs on, and Ctrl+Q ends it.
TEST(TerminalRun, AnIgnoredHangupStaysIgnored) {
  e2e::TempDir data("emag-terminal-data");
  e2e::TempDir pane_dir("emag-terminal-pane");
  WriteIssue(data);
  std::vector<std::string> command = {"sh", "-c", "trap '' HUP; exec \"$@\"", "sh"};
  for (const std::string& word : TerminalCommand(data)) command.push_back(word);
  TmuxPane pane(pane_dir, 80, 25, command, {"COLORTERM=truecolor"});
  WaitUntilSetUp(pane);
  ASSERT_TRUE(TmuxPane::WaitFor([&] { return pane.CommandPid().has_value(); }));
  ASSERT_EQ(kill(*pane.CommandPid(), SIGHUP), 0);
  pane.SendKeys({"Space"});
  ExpectPaneShows(pane, HeadlessRows(data, "space wait:150"), "after the ignored hangup");
  pane.SendKeys({"C-q"});
  ASSERT_TRUE(TmuxPane::WaitFor([&] { return pane.ExitStatus().has_value(); }));
  EXPECT_EQ(pane.ExitStatus(), 0);
}

// Stopped by SIGTSTP (sent, or its Ctrl+Z) under a shell with job control, emag gives the terminal
// back as it found it (the normal screen, the cursor shown, the shell's input mode); after fg it
// takes the terminal again, in raw mode (Ctrl+Q reaches it rather than the line discipline's XON),
// and draws the whole picture anew.
TEST(TerminalRun, AStopGivesTheTerminalBackAndFgTakesItAgain) {
  for (const bool ctrl_z : {false, true}) {
    SCOPED_TRACE(ctrl_z ? "Ctrl+Z" : "kill -TSTP");
    e2e::TempDir data("emag-terminal-data");
    e2e::TempDir pane_dir("emag-terminal-pane");
    WriteIssue(data);
    TmuxPane pane(pane_dir, 80, 25, {"bash", "--norc", "--noprofile", "-i"},
                  {"COLORTERM=truecolor", "PS1=$ "});
    ASSERT_TRUE(TmuxPane::WaitFor([&] { return pane.Rows().front().rfind("$", 0) == 0; }));
    const std::string pid_file = (pane_dir / "emag.pid").string();
    std::string line = "sh -c 'echo $$ > " + pid_file + "; exec \"$@\"' sh";
    for (const std::string& word : TerminalCommand(data)) line += " '" + word + "'";
    pane.SendKeys({"-l", line});
    pane.SendKeys({"Enter"});
    WaitUntilSetUp(pane);
    pane.SendKeys({"Space"});
    const std::vector<std::string> article = HeadlessRows(data, "space wait:150");
    ExpectPaneShows(pane, article, "before the stop");

    int pid = 0;
    ASSERT_TRUE(TmuxPane::WaitFor([&] {
      std::ifstream in(pid_file);
      return static_cast<bool>(in >> pid);
    }));
    if (ctrl_z) {
      pane.SendKeys({"C-z"});
    } else {
      ASSERT_EQ(kill(pid, SIGTSTP), 0);
    }
    ASSERT_TRUE(TmuxPane::WaitFor([&] { return pane.Format("#{alternate_on}") == "0"; }));
    EXPECT_EQ(pane.Format("#{cursor_flag}"), "1");
    ASSERT_TRUE(TmuxPane::WaitFor([&] {
      const std::vector<std::string> rows = pane.Rows();
      return std::any_of(rows.begin(), rows.end(), [](const std::string& row) {
        return row.find("Stopped") != std::string::npos;
      });
    }));
    // The shell's own mode while emag is stopped: what it had before emag ran.
    const std::string mode_file = (pane_dir / "mode.stopped").string();
    pane.SendKeys({"-l", "stty -g > " + mode_file});
    pane.SendKeys({"Enter"});
    std::string stopped_mode;
    ASSERT_TRUE(TmuxPane::WaitFor([&] {
      std::ifstream in(mode_file);
      return static_cast<bool>(std::getline(in, stopped_mode));
    }));
    EXPECT_EQ(stopped_mode + "\n", pane.ModeBefore());

    pane.SendKeys({"-l", "fg"});
    pane.SendKeys({"Enter"});
    WaitUntilSetUp(pane);
    ExpectPaneShows(pane, article, "after fg, drawn anew");
    pane.SendKeys({"C-q"});
    // Typed only once emag has let the terminal go, or it would read the words as keys.
    ASSERT_TRUE(TmuxPane::WaitFor([&] { return pane.Format("#{alternate_on}") == "0"; }));
    pane.SendKeys({"-l", "echo status=$?"});
    pane.SendKeys({"Enter"});
    ASSERT_TRUE(TmuxPane::WaitFor([&] {
      const std::vector<std::string> rows = pane.Rows();
      return std::find(rows.begin(), rows.end(), "status=0") != rows.end();
    })) << pane.Capture();
  }
}

TEST(TerminalRun, TheCursorIsWhereTheBiosPutsItAndTheProgramsStatusIsEmags) {
  // At 100x31 the picture starts at row 4, column 11 (from 1).
  e2e::TempDir pane_dir("emag-terminal-pane");
  TmuxPane pane(pane_dir, 100, 31, {EMAG_TERMINAL_PROBE, "cursor"}, {});
  WaitUntilSetUp(pane);
  ASSERT_TRUE(TmuxPane::WaitFor([&] {
    return pane.Format("#{cursor_flag} #{cursor_x} #{cursor_y}") == "1 19 7";
  })) << pane.Format("#{cursor_flag} #{cursor_x} #{cursor_y}");
  EXPECT_EQ(pane.Rows().at(3), "          probe");
  pane.SendKeys({"Space"});
  ASSERT_TRUE(TmuxPane::WaitFor([&] { return pane.ExitStatus().has_value(); }));
  EXPECT_EQ(pane.ExitStatus(), 7);
  // The final screen in the normal screen, from its top: "probe", then blank rows.
  EXPECT_EQ(pane.Rows().at(0), "probe");
}

TEST(TerminalRun, AFatalErrorRestoresTheTerminalToo) {
  // An exception nobody catches, and an abort: both end in SIGABRT (128 + 6).
  for (const char* how : {"throw", "abort"}) {
    e2e::TempDir pane_dir("emag-terminal-pane");
    TmuxPane pane(pane_dir, 80, 25,
                  {"sh", "-c", "exec \"$@\" 2> stderr.txt", "sh", EMAG_TERMINAL_PROBE, how}, {});
    ASSERT_TRUE(TmuxPane::WaitFor([&] { return pane.ExitStatus().has_value(); })) << how;
    EXPECT_EQ(pane.ExitStatus(), 128 + SIGABRT) << how;
    EXPECT_EQ(pane.ModeAfter(), pane.ModeBefore()) << how << ": the input mode";
    EXPECT_EQ(pane.Format("#{alternate_on}"), "0") << how;
    // The shell's word on the abort comes first, on the normal screen as it was.
    ASSERT_TRUE(TmuxPane::WaitFor([&] {
      const std::vector<std::string> rows = pane.Rows();
      return std::find(rows.begin(), rows.end(), "after") != rows.end();
    })) << how;
    EXPECT_EQ(pane.Format("#{cursor_flag}"), "1") << how << ": the cursor shown";
  }
}

}  // namespace
}  // namespace emag::host::terminal
