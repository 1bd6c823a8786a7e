// `emag-dat grep`: matches row by row, its options and its exit statuses, as grep has them.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "tests/tools/tool_run.h"

namespace emag::dat {
namespace {

class Grep : public ::testing::Test {
 protected:
  void SetUp() override {
    // Record 2 row 2 holds "caf" and E with acute (82h in code page 437).
    dir_.Write("mag.dat", DatFile({{"first", TextRows({"Hello modem", "", "the MODEM again"})},
                                   {"second", TextRows({"a board called", "caf\x82 society"})}}));
  }
  ToolDir dir_;
};

TEST_F(Grep, PrintsFileRecordAndRowOfEachMatch) {
  ToolRun run = dir_.Run("grep modem mag.dat");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out, "mag.dat:1:1: Hello modem\n") << "no title line when not on a terminal";

  run = dir_.Run("grep -i 'modem|society' mag.dat");
  EXPECT_EQ(run.out,
            "mag.dat:1:1: Hello modem\nmag.dat:1:3: the MODEM again\n"
            "mag.dat:2:2: caf\u00e9 society\n");
  EXPECT_EQ(dir_.Run("grep -i 'CAF\u00c9 s' mag.dat").out, "mag.dat:2:2: caf\u00e9 society\n")
      << "case folds beyond ASCII";
  EXPECT_EQ(dir_.Run("grep -ic modem mag.dat").out, "mag.dat:2\n");
  EXPECT_EQ(dir_.Run("grep -c '^' mag.dat").out, "mag.dat:5\n") << "every row, blank ones too";
  EXPECT_EQ(dir_.Run("grep -l -i modem mag.dat mag.dat").out, "mag.dat\nmag.dat\n");
  EXPECT_EQ(dir_.Run("grep -e -x -c mag.dat").out, "mag.dat:0\n");
}

TEST_F(Grep, MatchesStayInsideARowUnlessJoined) {
  // Patterns that could run on into the next row or look across its start if the rows were
  // matched as one text; each must see a row alone.
  for (const char* pattern : {"called.caf", "called\\s+caf", "called[^x]+caf", "called$.^caf",
                              "(?s)called.caf", "called\\Rcaf", "called\\n?caf"}) {
    const ToolRun run = dir_.Run(std::string("grep '") + pattern + "' mag.dat");
    EXPECT_EQ(run.status, 1) << pattern << ": " << run.out;
  }
  // Anchors and look-behinds see each row's own start and end.
  EXPECT_EQ(dir_.Run("grep '^the' mag.dat").out, "mag.dat:1:3: the MODEM again\n");
  EXPECT_EQ(dir_.Run("grep 'modem$' mag.dat").out, "mag.dat:1:1: Hello modem\n");
  EXPECT_EQ(dir_.Run("grep '(?<![^x])the' mag.dat").out, "mag.dat:1:3: the MODEM again\n");
  EXPECT_EQ(dir_.Run("grep -c '^$' mag.dat").out, "mag.dat:1\n");

  const ToolRun run = dir_.Run("grep --join 'called caf' mag.dat");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.out, "mag.dat:2:1: a board called caf\u00e9 society\n");
  EXPECT_EQ(dir_.Run("grep --join 'modem the' mag.dat").out,
            "mag.dat:1:1: Hello modem the MODEM again\n")
      << "an empty row is left out of the joined text";
  EXPECT_EQ(dir_.Run("grep --join -ic modem mag.dat").out, "mag.dat:1\n") << "counts records";
}

TEST_F(Grep, ExitStatusesAsGrepHasThem) {
  struct Case {
    const char* args;
    int status;
    const char* in_err;  // part of the message on standard error
  } const cases[] = {
      {"grep modem mag.dat", 0, ""},
      {"grep nothing-like-this mag.dat", 1, ""},
      {"grep 'a(' mag.dat", 2, "fault at character"},
      {"grep modem missing.dat", 2, "missing.dat"},
      {"grep modem mag.dat missing.dat", 2, "missing.dat"},
      {"grep -l -c modem mag.dat", 2, "do not go together"},
      {"grep modem", 2, "too few"},
  };
  for (const Case& c : cases) {
    const ToolRun run = dir_.Run(c.args);
    EXPECT_EQ(run.status, c.status) << c.args;
    EXPECT_NE(run.err.find(c.in_err), std::string::npos) << c.args << ": " << run.err;
  }
  EXPECT_EQ(dir_.Run("grep modem mag.dat missing.dat").out, "mag.dat:1:1: Hello modem\n")
      << "an unreadable file does not stop the search";
}

TEST_F(Grep, SearchesFoldersForDatFilesInAnyCase) {
  const std::string dat = DatFile({{"t", TextRows({"modem"})}});
  dir_.Write("issue/b/Z.DAT", dat);
  dir_.Write("issue/a.dat", dat);
  dir_.Write("issue/notes.txt", "modem\n");
  dir_.Write("issue/a.dat.bak", dat);
  const ToolRun run = dir_.Run("grep modem issue");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(run.out, "issue/a.dat:1:1: modem\nissue/b/Z.DAT:1:1: modem\n");
  EXPECT_EQ(dir_.Run("grep -l nothing-like-this issue").status, 1);
}

TEST_F(Grep, SearchesArchivesTheirMembersAndTheArchivesInAFolder) {
  const std::string dat = DatFile({{"t", TextRows({"modem"})}});
  dir_.Write("pack/one/int-art.dat", dat);
  dir_.Write("pack/two/ABOUT.DAT", dat);
  dir_.Write("pack/notes.txt", "modem\n");
  dir_.Write("issue/c.dat", dat);
  ASSERT_EQ(std::system(("cd '" + dir_.path().string() +
                         "/pack' && zip -q -r ../issue/pack.ZIP one two notes.txt")
                            .c_str()),
            0);
  ToolRun run = dir_.Run("grep modem issue");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.out,
            "issue/c.dat:1:1: modem\n"
            "issue/pack.ZIP:one/int-art.dat:1:1: modem\n"
            "issue/pack.ZIP:two/ABOUT.DAT:1:1: modem\n");
  EXPECT_EQ(dir_.Run("grep -l modem issue/pack.ZIP").out,
            "issue/pack.ZIP:one/int-art.dat\nissue/pack.ZIP:two/ABOUT.DAT\n");
  // A member named as every command names one, and its matches named so that `text` reads it.
  EXPECT_EQ(dir_.Run("grep -c modem issue/pack.ZIP:two/ABOUT.DAT").out,
            "issue/pack.ZIP:two/ABOUT.DAT:1\n");
  EXPECT_EQ(dir_.Run("text issue/pack.ZIP:two/ABOUT.DAT 1").out, "modem\n");

  dir_.Write("damaged/a.dat", dat);
  dir_.Write("damaged/b.zip", "PK\x03\x04 not really a zip");
  run = dir_.Run("grep modem damaged");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("b.zip"), std::string::npos) << run.err;
  EXPECT_EQ(run.out, "damaged/a.dat:1:1: modem\n") << "the walk goes on past it";
}

// What `args` writes when standard output is a terminal: a pseudo-terminal of its own, read
// to its end.
std::string OnATerminal(const ToolDir& dir, const std::vector<std::string>& args) {
  int controller = -1;
  const pid_t pid = ::forkpty(&controller, nullptr, nullptr, nullptr);
  if (pid == 0) {
    if (::chdir(dir.path().c_str()) != 0) ::_exit(127);
    std::vector<char*> argv{const_cast<char*>(EMAG_DAT_PATH)};
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(EMAG_DAT_PATH, argv.data());
    ::_exit(127);
  }
  std::string out;
  char buffer[4096];
  ssize_t n;
  while ((n = ::read(controller, buffer, sizeof buffer)) > 0)
    out.append(buffer, static_cast<size_t>(n));
  ::close(controller);
  int status = 0;
  ::waitpid(pid, &status, 0);
  return out;
}

TEST_F(Grep, OnATerminalEachRecordsTitleComesOnceBeforeItsMatches) {
  const std::string out = OnATerminal(dir_, {"grep", "-i", "modem|caf", "mag.dat"});
  EXPECT_EQ(out,
            "\x1b[1m-- first (mag.dat, record 1) --\x1b[0m\r\n"
            "mag.dat:1:1: Hello modem\r\n"
            "mag.dat:1:3: the MODEM again\r\n"
            "\x1b[1m-- second (mag.dat, record 2) --\x1b[0m\r\n"
            "mag.dat:2:2: caf\u00e9 society\r\n");
  EXPECT_EQ(OnATerminal(dir_, {"grep", "-c", "modem", "mag.dat"}), "mag.dat:1\r\n")
      << "counts have no titles";
}

}  // namespace
}  // namespace emag::dat
