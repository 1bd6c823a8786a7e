// Whole runs of the reader's spine: loading, the menu screen's set-up, the key loop until Esc,
// the closing lines; the start-up cases of the command line; and the exit statuses.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "src/pc/vga_font.h"
#include "src/screen/screen_font.h"
#include "tests/e2e/harness.h"

namespace e2e {
namespace {

// Long enough for the start-up fades, the intro's key and the menu screen's set-up.
constexpr const char* kToTheMenu = "space wait:150";
constexpr const char* kLastLine = "- Pimpin dem bitches 'n` hoes in da 95!";

// intrface.dat with two full interface screens: 24 rows of 'A' in 1Eh, then of 'B' in 2Fh.
void WriteInterfaceScreens(const TempDir& dir) {
  WriteDat(dir / "intrface.dat", {{"interface 1", ScreenPayload(24, 'A', 0x1E)},
                                  {"interface 2", ScreenPayload(24, 'B', 0x2F)}});
}

bool IsBlankRow(const MemDump& mem, int row) {
  for (int column = 1; column <= 80; ++column) {
    if (mem.Char(column, row) != 0x00 && mem.Char(column, row) != 0x20) return false;
  }
  return true;
}

TEST(Foundation, TheLoadingLineIsWrittenAtTheCursorInItsAttribute) {
  // A DOS prompt's screen: every cell 'x' in blinking yellow on blue.
  TempDir dir;
  WriteBytes(dir / "about.dat", {});  // an issue with an empty menu 4
  std::vector<uint8_t> prompt = ScreenPayload(25, 'x', 0x9E);
  WriteBytes(dir / "prompt.bin", prompt);
  const struct {
    std::vector<std::string> extra;
    int row;
    uint8_t attribute;
  } kCases[] = {
      {{}, 1, 0x07},
      {{"--screen", (dir / "prompt.bin").string(), "--cursor", "1,5"}, 5, 0x1E},
      // From a graphics mode the console sets mode 3 first, so the screen is blank around it.
      {{"--video-mode", "12h"}, 1, 0x07},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> arguments = HeadlessArguments(dir, "wait:1 mem:load state:load.json");
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    const RunResult run = RunInProcess(arguments);
    EXPECT_EQ(run.status, 3) << run.err;
    const MemDump mem = ReadMem(dir / "load");
    const std::string line = "- Loading DAT files : Done!";
    EXPECT_EQ(mem.Text(1, c.row, static_cast<int>(line.size())), line) << c.row;
    for (int column = 1; column <= static_cast<int>(line.size()); ++column) {
      EXPECT_EQ(mem.Attr(column, c.row), c.attribute) << column;
    }
    const Json state = ReadJson(dir / "load.json");
    EXPECT_EQ(state["video_mode"].Int(), 3);
    EXPECT_EQ(state["cursor"]["row"].Int(), c.row + 1);
    EXPECT_EQ(state["cursor"]["column"].Int(), 1);
  }
}

// The menu screen: the interface screen, the font, bright backgrounds and the hint line.
void ExpectMenuScreen(const TempDir& dir, char interface_character, uint8_t interface_attribute) {
  const MemDump mem = ReadMem(dir / "menu");
  // Row 25 left of the hint, and the last columns of rows 2 to 25, which no menu reaches.
  for (int column = 1; column < 30; ++column) {
    EXPECT_EQ(mem.Char(column, 25), static_cast<uint8_t>(interface_character)) << column;
    EXPECT_EQ(mem.Attr(column, 25), interface_attribute) << column;
  }
  for (int row = 2; row <= 25; ++row) {
    EXPECT_EQ(mem.Char(80, row), static_cast<uint8_t>(interface_character)) << row;
    EXPECT_EQ(mem.Attr(80, row), interface_attribute) << row;
  }
  // The rows below the screen were cleared.
  EXPECT_EQ(mem.Char(1, 26), 0);
  EXPECT_EQ(mem.Attr(1, 26), 0);

  const std::string hint = "F2 - Change interface!";
  EXPECT_EQ(mem.Text(30, 25, static_cast<int>(hint.size())), hint);
  const std::string attributes =
      "FFF77F777777777777777"
      "8";
  for (size_t i = 0; i < hint.size(); ++i) {
    const uint8_t expected = attributes[i] == 'F' ? 0x0F : attributes[i] == '7' ? 0x07 : 0x08;
    EXPECT_EQ(mem.Attr(30 + static_cast<int>(i), 25), expected) << hint[i];
  }
  EXPECT_EQ(mem.Char(52, 25), static_cast<uint8_t>(interface_character));

  const std::vector<uint8_t> font = ReadBytes(dir / "menu.font");
  EXPECT_TRUE(std::equal(font.begin(), font.end(), emag::screen::ScreenFont.begin(),
                         emag::screen::ScreenFont.end()));
  const Json state = ReadJson(dir / "menu.json");
  EXPECT_FALSE(state["blink_enabled"].Bool());
  EXPECT_FALSE(state["program_ended"].Bool());
}

TEST(Foundation, TheMenuScreenThenEscAndTheClosingLines) {
  TempDir dir;
  WriteInterfaceScreens(dir);
  const RunResult run = RunInProcess(HeadlessArguments(
      dir, std::string(kToTheMenu) +
               " mem:menu font:menu.font state:menu.json esc wait:end mem:end font:end.font"
               " state:end.json"));
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectMenuScreen(dir, 'A', 0x1E);

  const MemDump mem = ReadMem(dir / "end");
  const std::string credits = mem.Text(1, 22, 80);
  EXPECT_EQ(credits.substr(0, 2), "- ");
  EXPECT_EQ(mem.Text(1, 23, 40), std::string(kLastLine) + ' ');
  for (int column = 1; column <= 39; ++column) EXPECT_EQ(mem.Attr(column, 23), 0x07);
  const Json state = ReadJson(dir / "end.json");
  EXPECT_TRUE(state["program_ended"].Bool());
  EXPECT_EQ(state["exit_code"].Int(), 0);
  EXPECT_EQ(state["cursor"]["column"].Int(), 1);
  EXPECT_EQ(state["cursor"]["row"].Int(), 24);
  EXPECT_TRUE(state["cursor"]["visible"].Bool());
  EXPECT_EQ(state["cursor"]["shape"].Int(), 0x0607);
  // The mode set of the shutdown brought back the built-in font and blinking.
  EXPECT_TRUE(state["blink_enabled"].Bool());
  const std::vector<uint8_t> font = ReadBytes(dir / "end.font");
  EXPECT_TRUE(std::equal(font.begin(), font.end(), emag::pc::kVgaFont8x16.begin(),
                         emag::pc::kVgaFont8x16.end()));

  // The final screen on standard output is what the display shows.
  const std::vector<std::string> lines = Lines(run.out);
  ASSERT_EQ(lines.size(), 25u);
  EXPECT_EQ(lines[21], credits.substr(0, lines[21].size()));
  EXPECT_EQ(lines[22], kLastLine);
}

TEST(Foundation, AllSixDatFilesAbsent) {
  TempDir dir;
  const RunResult run =
      RunBelowCommandLine(dir, std::string(kToTheMenu) + " mem:menu esc wait:end mem:end");
  ASSERT_EQ(run.status, 0) << run.err;
  const MemDump menu = ReadMem(dir / "menu");
  EXPECT_FALSE(IsBlankRow(menu, 1));  // the menu bar
  EXPECT_EQ(menu.Text(30, 25, 22), "F2 - Change interface!");
  // Black under the menus: the last columns and the rows below the drop-down are empty.
  for (int row = 2; row <= 25; ++row) EXPECT_EQ(menu.Char(80, row), 0) << row;
  EXPECT_TRUE(IsBlankRow(menu, 24));
  const MemDump end = ReadMem(dir / "end");
  for (int row = 1; row <= 25; ++row) {
    EXPECT_EQ(IsBlankRow(end, row), row != 22 && row != 23) << row;
  }
  EXPECT_EQ(end.Text(1, 23, 39), kLastLine);
}

TEST(Foundation, AWriteProtectedInterfaceScreenIsRead) {
  TempDir dir;
  WriteInterfaceScreens(dir);
  ASSERT_EQ(chmod((dir / "intrface.dat").c_str(), 0444), 0);
  const RunResult run = RunInProcess(HeadlessArguments(
      dir, std::string(kToTheMenu) + " mem:menu font:menu.font state:menu.json esc wait:end"));
  ASSERT_EQ(run.status, 0) << run.err;
  ExpectMenuScreen(dir, 'A', 0x1E);
}

TEST(Foundation, CtrlBreakNeitherStopsTheProgramNorStays) {
  const char* kScripts[] = {
      "wait:1 ctrl-break wait:2 state:after.json space wait:150 esc wait:end",  // loading
      "space wait:150 ctrl-break wait:2 state:after.json esc wait:end",         // menus
  };
  for (const char* script : kScripts) {
    TempDir dir;
    const RunResult run = RunBelowCommandLine(dir, script);
    EXPECT_EQ(run.status, 0) << script;
    EXPECT_EQ(ReadJson(dir / "after.json")["break_flag"].Int() & 0x80, 0) << script;
    EXPECT_EQ(Lines(run.out).at(22), kLastLine) << script;
  }
}

TEST(Foundation, ExitStatusesOfTheExecutable) {
  const struct {
    std::vector<std::string> extra;
    const char* keys;
    int status;
    const char* first_line;  // of standard output
  } kCases[] = {
      {{"--cpu", "8086"}, "wait:end", 254, "CPU > 8086 required"},
      {{"--cpu", "80186"}, "space esc wait:end", 0, ""},
      {{}, "space esc wait:end", 0, ""},
      {{}, "wait:10", 3, "- Loading DAT files : Done!"},
      {{"--max-frames", "50"}, "wait:end", 4, ""},
  };
  for (const auto& c : kCases) {
    TempDir dir;
    WriteBytes(dir / "about.dat", {});  // an issue with an empty menu 4
    std::vector<std::string> arguments = HeadlessArguments(dir, c.keys);
    arguments.insert(arguments.end(), c.extra.begin(), c.extra.end());
    const RunResult run = RunEmag(arguments);
    EXPECT_EQ(run.status, c.status) << c.keys;
    EXPECT_EQ(run.err, "") << c.keys;
    const std::vector<std::string> lines = Lines(run.out);
    ASSERT_FALSE(lines.empty()) << c.keys;
    EXPECT_EQ(lines[0], c.first_line) << c.keys;
    // Plain text on a pipe: no escape codes.
    EXPECT_EQ(run.out.find('\x1b'), std::string::npos);
  }
}

TEST(Foundation, UsageErrorsOfTheExecutable) {
  for (const std::vector<std::string>& arguments :
       {std::vector<std::string>{"--headless", "--keys", "esc bogus wait:end"},
        std::vector<std::string>{"--headless", "--cpu", "z80"},
        std::vector<std::string>{"--headless", "--keys", "mem:../../x"}}) {
    const RunResult run = RunEmag(arguments);
    EXPECT_EQ(run.status, 2) << arguments[2];
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_NE(run.err.find(arguments[2].find(' ') == std::string::npos ? arguments[2] : "bogus"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(run.out, "");
  }
}

// State and memory dumps at `frames` + 1 consecutive frame boundaries, after `keys`.
struct FrameSeries {
  std::vector<Json> states;
  std::vector<MemDump> mems;
};
FrameSeries DumpEveryFrame(const TempDir& dir, const std::string& keys, size_t frames) {
  std::string script = keys;
  for (size_t i = 0; i <= frames; ++i) {
    script += " state:f" + std::to_string(i) + ".json mem:f" + std::to_string(i) + " wait:1";
  }
  RunBelowCommandLine(dir, script);
  FrameSeries series;
  for (size_t i = 0; i <= frames; ++i) {
    const std::string name =
        std::string("f").append(std::to_string(i));  // not "f" + ...: -Wrestrict
    series.states.push_back(ReadJson(dir / (name + ".json")));
    series.mems.push_back(ReadMem(dir / name));
  }
  return series;
}

// The scan line at the top of the display, from the values the frame is drawn with.
int64_t DisplayedScanLine(const Json& state) {
  return state["latched"]["start_address"].Int() / 80 * 16 +
         state["latched"]["preset_row_scan"].Int();
}

// A poll costs far less than the retrace lasts, so every loop that waits for one retrace a pass
// makes one pass a frame: the intro moves 4 scan lines a frame, the viewer at speed 1 one scan
// line a frame, and the menu loop, which waits for two retraces, steps its pulse every other
// frame.
TEST(Foundation, EachLoopPassTakesItsFramesExactly) {
  constexpr size_t kFrames = 17;
  {
    TempDir dir;
    WriteDat(dir / "misc.dat", {{"intro", ScreenPayload(60, 'I', 0x1F)}});
    const FrameSeries intro = DumpEveryFrame(dir, "wait:80", kFrames);
    for (size_t i = 0; i < kFrames; ++i) {
      EXPECT_EQ(DisplayedScanLine(intro.states[i + 1]) - DisplayedScanLine(intro.states[i]), 4)
          << "intro, frame " << intro.states[i]["frame"].Int();
    }
  }
  {
    TempDir dir;
    std::vector<uint8_t> article;
    for (int row = 0; row < 50; ++row) {
      const std::vector<uint8_t> cells = ScreenPayload(1, static_cast<char>(0x30 + row), 0x1F);
      article.insert(article.end(), cells.begin(), cells.end());
    }
    WriteDat(dir / "int-art.dat", {{"article", article}});
    const FrameSeries viewer =
        DumpEveryFrame(dir, std::string(kToTheMenu) + " enter wait:4 down wait:3", kFrames);
    // Page 1 (memory row 26) starts with the article's top row; the display starts at page 1
    // plus the scan offset.
    auto article_scan_line = [&viewer](size_t i) {
      const int64_t top_row = viewer.mems[i].Char(40, 26) - 0x30;
      return top_row * 16 + DisplayedScanLine(viewer.states[i]) - 25 * 16;
    };
    for (size_t i = 0; i < kFrames; ++i) {
      EXPECT_EQ(article_scan_line(i + 1) - article_scan_line(i), 1)
          << "viewer, frame " << viewer.states[i]["frame"].Int();
    }
  }
  {
    TempDir dir;
    const FrameSeries menu = DumpEveryFrame(dir, kToTheMenu, kFrames);
    auto stepped = [&menu](size_t i) {
      return menu.states[i + 1]["dac"][58].Ints() != menu.states[i]["dac"][58].Ints();
    };
    for (size_t i = 1; i < kFrames; ++i) {
      EXPECT_NE(stepped(i), stepped(i - 1)) << "menu, frame " << menu.states[i]["frame"].Int();
    }
  }
}

TEST(Foundation, TheSameScriptTwiceGivesTheSameBytes) {
  const std::string script =
      "wait:3 shot:a.png mem:a.mem space wait:120 shot:b.png state:b.json f2 wait:9 shot:c.png"
      " font:c.font down wait:17 esc wait:end shot:d.png mem:d.mem state:d.json";
  const char* kFiles[] = {"a.png",  "a.mem", "b.png", "b.json", "c.png",
                          "c.font", "d.png", "d.mem", "d.json"};
  TempDir first;
  TempDir second;
  WriteInterfaceScreens(first);
  WriteInterfaceScreens(second);
  const RunResult run1 = RunEmag(HeadlessArguments(first, script));
  const RunResult run2 = RunEmag(HeadlessArguments(second, script));
  ASSERT_EQ(run1.status, 0) << run1.err;
  EXPECT_EQ(run2.status, 0);
  EXPECT_EQ(run1.out, run2.out);
  for (const char* file : kFiles) {
    EXPECT_EQ(ReadBytes(first / file), ReadBytes(second / file)) << file;
  }
  // The run really moved: the menu screen's frame differs from the loading frame's.
  EXPECT_NE(ReadBytes(first / "a.png"), ReadBytes(first / "b.png"));
}

}  // namespace
}  // namespace e2e
