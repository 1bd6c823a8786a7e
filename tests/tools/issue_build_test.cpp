// `emag-dat issue build` and `issue new`, run as a whole: the manifest's problems at their
// lines, check's findings at the lines of their records, the last good issue kept, a starter
// issue that builds clean and reads, and the sample built through its manifest.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "tests/tools/emag_dat_fixture.h"

namespace emag::dat {
namespace {

namespace fs = std::filesystem;

std::string Rows(int rows, const std::string& text = "x") {
  std::string out;
  for (int i = 0; i < rows; ++i) out += text + "\n";
  return out;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class IssueBuild : public EmagDat {
 protected:
  // A small issue that builds and checks clean; ManifestLines() are its manifest's lines, the
  // first being line 1.
  void SetUp() override {
    Write("intro.txt", Rows(25, "the intro"));
    Write("exit.txt", Rows(21, "the end"));
    Write("menu.txt", Rows(24, " "));
    Write("story.txt", "|0Fa story\n");
    WriteManifest(ManifestLines());
  }

  static std::vector<std::string> ManifestLines() {
    return {"[misc.dat]",     "intro = intro.txt", "exit = exit.txt", "[intrface.dat]",
            "one = menu.txt", "two = menu.txt",    "[int-art.dat]",   "story = story.txt",
            "[bbs-pack.dat]", "board = story.txt", "[top20.dat]",     "pic = story.txt",
            "[about.dat]",    "about = story.txt"};
  }

  void WriteManifest(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    Write("issue.txt", text);
  }
};

TEST_F(IssueBuild, ManifestProblemsNameTheirFileAndLineAndWriteNothing) {
  struct Case {
    const char* name;
    int line;  // of ManifestLines(), from 1, replaced by `text`
    std::string text;
    std::string expected;
  };
  Write("long.txt", "fine\n" + std::string(81, 'x') + "\n");
  Write("notes.doc", "words");
  const Case cases[] = {
      {"a missing source", 8, "story = gone.txt", "issue.txt:8: error: gone.txt: cannot be read"},
      {"a title too long", 8, "a title of twenty-three = story.txt",
       "issue.txt:8: error: story.txt: the title \"a title of twenty-three\" has 23 characters"},
      {"an unknown section", 9, "[bbs.dat]", "issue.txt:9: error: unknown section [bbs.dat]"},
      {"a line without =", 12, "pic story.txt", "issue.txt:12: error: expected TITLE = SOURCE"},
      {"an item before any section", 1, "# no section", "issue.txt:2: error: an item before"},
      {"a section twice", 13, "[int-art.dat]",
       "issue.txt:13: error: [int-art.dat] comes twice; its first section is on line 7"},
      {"a source that is no art", 12, "pic = notes.doc",
       "issue.txt:12: error: notes.doc: is not art"},
      {"an empty source", 12, "pic =", "issue.txt:12: error: no SOURCE"},
      {"a fault in the source at its own line", 10, "board = long.txt",
       "long.txt:2:81: error: the line is longer than 80 columns"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> lines = ManifestLines();
    lines[static_cast<size_t>(c.line - 1)] = c.text;
    WriteManifest(lines);
    const Outcome run = Call("issue build -o out");
    EXPECT_EQ(run.status, 1) << c.name << "\n" << run.output;
    EXPECT_NE(run.output.find(c.expected), std::string::npos) << c.name << "\n" << run.output;
    EXPECT_NE(run.output.find("nothing written"), std::string::npos) << c.name;
    EXPECT_FALSE(fs::exists(dir_ / "out" / "misc.dat")) << c.name;
  }

  // A section missing is the manifest's, with no line.
  std::vector<std::string> lines = ManifestLines();
  lines.resize(12);
  WriteManifest(lines);
  const Outcome run = Call("issue build");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("issue.txt: error: no [about.dat] section"), std::string::npos)
      << run.output;
}

TEST_F(IssueBuild, BuildsTheSixFilesBesideTheManifestAndTellsCheckFindingsAtTheirRecordsLine) {
  const Outcome clean = Call("issue build");
  ASSERT_EQ(clean.status, 0) << clean.output;
  EXPECT_NE(clean.output.find("8 records in 6 DAT files; 0 warnings"), std::string::npos)
      << clean.output;
  for (const char* name :
       {"misc.dat", "intrface.dat", "int-art.dat", "bbs-pack.dat", "top20.dat", "about.dat"}) {
    EXPECT_TRUE(fs::exists(dir_ / name)) << name;
  }
  // The same bytes as `build` makes of the same sources.
  ASSERT_EQ(Call("build --force one.dat story.txt").status, 0);
  EXPECT_EQ(Call("build --force two.dat story=story.txt").status, 0);
  EXPECT_EQ(Read("two.dat"), Read("int-art.dat"));

  // A title the drop-down cuts and an interface screen a row short: warnings at the lines of
  // their records, and the issue is written.
  std::vector<std::string> lines = ManifestLines();
  lines[7] = "seventeen letters = story.txt";
  lines[5] = "two = short.txt";
  Write("short.txt", Rows(23, " "));
  WriteManifest(lines);
  const Outcome run = Call("issue build -o out");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("issue.txt:8: warning: int-art.dat: the drop-down shows the first 16"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("issue.txt:6: warning: intrface.dat: an interface screen is 3840"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("2 warnings"), std::string::npos) << run.output;
  EXPECT_TRUE(fs::exists(dir_ / "out" / "about.dat"));
}

TEST_F(IssueBuild, AnErrorKeepsTheLastGoodIssue) {
  ASSERT_EQ(Call("issue build -o out").status, 0);
  const std::string good = ReadFile(dir_ / "out" / "int-art.dat");
  Write("story.txt", std::string(90, 'x') + "\n");
  Write("intro.txt", "a new intro\n");
  const Outcome run = Call("issue build -o out");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("story.txt:1:81: error:"), std::string::npos) << run.output;
  EXPECT_EQ(ReadFile(dir_ / "out" / "int-art.dat"), good);
  EXPECT_EQ(ReadFile(dir_ / "out" / "misc.dat").find("a new intro"), std::string::npos)
      << "no file of a failed build is put in place";

  // A file that cannot be written: none of the others is put in place either.
  Write("story.txt", "a story\n");
  fs::remove(dir_ / "out" / "about.dat");
  fs::create_directory(dir_ / "out" / "about.dat");
  const Outcome blocked = Call("issue build -o out");
  EXPECT_EQ(blocked.status, 1) << blocked.output;
  EXPECT_NE(blocked.output.find("out/about.dat: "), std::string::npos) << blocked.output;
  EXPECT_EQ(ReadFile(dir_ / "out" / "int-art.dat"), good);
  EXPECT_EQ(ReadFile(dir_ / "out" / "misc.dat").find("a new intro"), std::string::npos);
  for (const fs::directory_entry& entry : fs::directory_iterator(dir_ / "out")) {
    EXPECT_NE(entry.path().filename().string()[0], '.') << "a temporary file left behind";
  }
}

TEST_F(IssueBuild, TheFrameAndItsHeaderGoWithTheIssueAndTheirProblemsAreErrors) {
  Write("head.ans", "\x1b[1;33mheader\r\n");
  Write("frame.ini", "header = head.ans\nclosing1 = thanks\n");
  Outcome run = Call("issue build issue.txt -o out");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(ReadFile(dir_ / "out" / "frame.ini"), Read("frame.ini"));
  EXPECT_EQ(ReadFile(dir_ / "out" / "head.ans"), Read("head.ans"));
  EXPECT_NE(run.output.find("with the frame"), std::string::npos) << run.output;

  Write("frame.ini", "header = head.ans\ncolour = red\n");
  run = Call("issue build -o out2");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("frame.ini:2: error: unknown key"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(dir_ / "out2" / "misc.dat"));
}

TEST_F(IssueBuild, UsageAndTheNamesShownWithTheirControlsVisible) {
  EXPECT_EQ(Call("issue").status, 2);
  EXPECT_EQ(Call("issue rebuild").status, 2);
  EXPECT_EQ(Call("issue build a.txt b.txt").status, 2);
  EXPECT_EQ(Call("issue build --crop --wrap").status, 2);
  EXPECT_EQ(Call("issue new").status, 2);
  const Outcome help = Call("issue -h");
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.output.find("usage: emag-dat issue build"), std::string::npos);
  EXPECT_EQ(Call("help issue").output, help.output);

  // A source named with an escape: the message shows it, the terminal never gets it.
  std::vector<std::string> lines = ManifestLines();
  lines[7] = "story = \x1b[2Jgone.txt";
  WriteManifest(lines);
  const Outcome run = Call("issue build");
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.output.find('\x1b'), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("\\x1b[2Jgone.txt"), std::string::npos) << run.output;
}

class IssueNew : public EmagDat {};

TEST_F(IssueNew, AStarterIssueBuildsChecksCleanAndReads) {
  const Outcome made = Call("issue new fresh");
  ASSERT_EQ(made.status, 0) << made.output;
  EXPECT_EQ(made.output.find("warning:"), std::string::npos) << made.output;

  const Outcome built = Call("issue build fresh/issue.txt -o built");
  ASSERT_EQ(built.status, 0) << built.output;
  EXPECT_EQ(built.output.find("warning:"), std::string::npos) << built.output;
  EXPECT_EQ(built.output.find("note:"), std::string::npos) << built.output;
  EXPECT_EQ(Call("issue build fresh").status, 0) << "a folder stands for its manifest";
  const Outcome checked = Call("check built");
  EXPECT_EQ(checked.status, 0) << checked.output;
  EXPECT_EQ(checked.output, "0 errors, 0 warnings\n");

  // The reader opens the first article of the first menu; the script ends with the article on
  // the screen, the program still running (status 3).
  const Outcome read = Shell("timeout 120 '" EMAG_PATH
                             "' --headless built --keys 'wait:300 enter wait:100 enter wait:100' "
                             "2>&1");
  EXPECT_EQ(read.status, 3) << read.output;
  EXPECT_NE(read.output.find("Welcome to your new issue"), std::string::npos) << read.output;

  // Every source is the command's own: the ANSI picture, a text article with pipe codes.
  const std::string manifest = Read("fresh/issue.txt");
  EXPECT_NE(manifest.find(".ans"), std::string::npos);
  EXPECT_NE(Read("fresh/articles/welcome.txt").find("|0F"), std::string::npos);
}

TEST_F(IssueNew, RefusesAFolderThatHoldsAnythingAndTakesAnEmptyOne) {
  ASSERT_EQ(Call("issue new taken").status, 0);
  const std::string manifest = Read("taken/issue.txt");
  const Outcome again = Call("issue new taken");
  EXPECT_EQ(again.status, 1);
  EXPECT_NE(again.output.find("taken: is not empty"), std::string::npos) << again.output;
  EXPECT_EQ(Read("taken/issue.txt"), manifest);

  Write("a-file", "x");
  EXPECT_EQ(Call("issue new a-file").status, 1);
  EXPECT_EQ(Read("a-file"), "x");

  fs::create_directory(dir_ / "empty");
  EXPECT_EQ(Call("issue new empty").status, 0);
}

// The six DAT files of the sample, built through its manifest, are the bytes that six `build`
// calls make of the same art.
TEST_F(EmagDat, TheSampleThroughItsManifestEqualsSixBuilds) {
  const fs::path ans = fs::path(EMAG_SAMPLE_DIR) / "ans";
  std::ifstream manifest(ans / "issue.txt");
  ASSERT_TRUE(manifest) << "the sample's manifest";
  std::map<std::string, std::string> lists;
  std::string line, section;
  while (std::getline(manifest, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line[0] == '[') {
      section = line.substr(1, line.size() - 2);
      continue;
    }
    const size_t eq = line.find(" = ");
    ASSERT_NE(eq, std::string::npos) << line;
    lists[section] += line.substr(0, eq) + "=" + (ans / line.substr(eq + 3)).string() + "\n";
  }
  ASSERT_EQ(lists.size(), 6u);
  for (const auto& [name, list] : lists) {
    Write(name + ".list", list);
    const Outcome run = Call("build " + name + " --from " + name + ".list");
    ASSERT_EQ(run.status, 0) << run.output;
    EXPECT_EQ(Read(name), ReadFile(fs::path(EMAG_SAMPLE_DIR) / name)) << name;
  }
}

}  // namespace
}  // namespace emag::dat
