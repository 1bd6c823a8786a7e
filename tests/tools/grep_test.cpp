// `emag-dat grep`: matches row by row, its options and its exit statuses, as grep has them,
// in DAT files, folders and archives.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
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

TEST_F(Grep, ACutRowAndEveryBlankAreSearchedAsTextShowsThem) {
  // Row 2 ends in the middle of its last cell, whose character is there but not its colour;
  // NUL and FFh are blanks; row 1 ends in "mo" and row 2 starts with "dem".
  std::vector<uint8_t> cells = TextRows({std::string(78, 'x') + "mo", std::string("dem a\0b m\xff"
                                                                                  "dem",
                                                                                  13)});
  cells.resize(160 + 2 * 12 + 1);
  dir_.Write("cut.dat", DatFile({{"t", cells}}));
  struct Case {
    const char* args;
    std::string out;
  } const cases[] = {
      {"grep 'a b m dem' cut.dat", "cut.dat:1:2: dem a b m dem\n"},
      {"grep -c 'dem$' cut.dat", "cut.dat:1\n"},
      {"grep -c 'modem' cut.dat", "cut.dat:0\n"},
      {"grep --join -c 'modem' cut.dat", "cut.dat:0\n"},
      {"grep --join 'xmo dem' cut.dat",
       "cut.dat:1:1: " + std::string(78, 'x') + "mo dem a b m dem\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(dir_.Run(c.args).out, c.out) << c.args;
}

TEST_F(Grep, APatternThatBacktracksWithoutEndIsStoppedAndTheSearchGoesOn) {
  // Each way (a, aa) of covering 78 a's before the "!" is tried: more than PCRE2's limit.
  dir_.Write("bomb.dat", DatFile({{"t", TextRows({"x" + std::string(78, 'a') + "!"})}}));
  dir_.Write("fine.dat", DatFile({{"t", TextRows({"xaaa"})}}));
  // With a literal the row is found in the cells first; without, the record is matched whole.
  for (const char* pattern : {"x(a|aa)+$", "(a|aa)+$"}) {
    const ToolRun run = dir_.Run(std::string("grep '") + pattern + "' bomb.dat fine.dat");
    EXPECT_EQ(run.status, 2) << pattern;
    EXPECT_NE(run.err.find("bomb.dat: the pattern could not be matched"), std::string::npos)
        << pattern << ": " << run.err;
    EXPECT_EQ(run.out, "fine.dat:1:1: xaaa\n") << pattern;
  }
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

// A shell command run in the test's directory, for the archivers that make its fixtures.
int Shell(const ToolDir& dir, const std::string& command) {
  return std::system(("cd '" + dir.path().string() + "' && " + command).c_str());
}

TEST_F(Grep, SearchesArchivesGivenOrFoundInAFolder) {
  const std::string one = DatFile({{"t", TextRows({"modem"})}});
  dir_.Write("pack/INT-ART.DAT",
             DatFile({{"a", TextRows({"none"})}, {"b", TextRows({"x", "a modem here"})}}));
  dir_.Write("pack/sub/About.Dat", one);
  dir_.Write("pack/readme.txt", "modem\n");
  dir_.Write("lib/loose.dat", one);
  dir_.Write("lib/notes.txt", "modem\n");
  dir_.Write("mixed/a.dat", one);
  dir_.Write("mixed/z.dat", one);
  dir_.Write("junk.zip", "not an archive at all, though named as one\n");
  dir_.Write("word.zip", "garbage\n");  // which libarchive could take for a list of files
  ASSERT_EQ(Shell(dir_,
                  "cd pack && zip -q -r ../mag.zip INT-ART.DAT sub readme.txt && cd .. && "
                  "cp mag.zip lib/MAG.ZIP && mkdir lib/old && "
                  "tar -czf lib/old/issue.tar.gz -C pack sub && cp mag.zip mixed/bad.zip && "
                  "cd pack && zip -q ../secret.zip sub/About.Dat && "
                  "zip -q -P password ../secret.zip INT-ART.DAT"),
            0);
  {
    // Damages the first member's compressed data: the bytes after its local header.
    std::string bad = dir_.Read("mixed/bad.zip");
    const auto field = [&](size_t at) {
      return static_cast<size_t>(static_cast<uint8_t>(bad[at])) +
             static_cast<size_t>(static_cast<uint8_t>(bad[at + 1])) * 256;
    };
    const size_t data = 30 + field(26) + field(28);
    ASSERT_LT(data + 8, bad.size());
    bad.replace(data, 8, 8, '\xFF');
    dir_.Write("mixed/bad.zip", bad);
  }

  {
    // A tar whose second header fails its checksum, as emag also finds it.
    ASSERT_EQ(Shell(dir_, "tar -cf damaged.tar -C pack sub/About.Dat INT-ART.DAT"), 0);
    std::string tar = dir_.Read("damaged.tar");
    const size_t second = 512 + (one.size() + 511) / 512 * 512;
    ASSERT_LT(second + 148, tar.size());
    tar[second + 148] = tar[second + 148] == '7' ? '6' : '7';
    dir_.Write("damaged.tar", tar);
  }

  struct Case {
    const char* args;
    int status;
    const char* out;
    const char* in_err;  // part of standard error; "" for none at all
  } const cases[] = {
      // At the top, in a folder, names in any case; other members are not searched.
      {"grep modem mag.zip", 0,
       "mag.zip:INT-ART.DAT:2:2: a modem here\nmag.zip:sub/About.Dat:1:1: modem\n", ""},
      {"grep -c modem mag.zip", 0, "mag.zip:INT-ART.DAT:1\nmag.zip:sub/About.Dat:1\n", ""},
      {"grep -l -i MODEM mag.zip", 0, "mag.zip:INT-ART.DAT\nmag.zip:sub/About.Dat\n", ""},
      {"grep nothing-like-this mag.zip", 1, "", ""},
      // One member named, in any case.
      {"grep modem mag.zip:sub/about.dat", 0, "mag.zip:sub/about.dat:1:1: modem\n", ""},
      // A folder's archives, known by their names in any case, a compressed tar among them.
      {"grep modem lib", 0,
       "lib/MAG.ZIP:INT-ART.DAT:2:2: a modem here\nlib/MAG.ZIP:sub/About.Dat:1:1: modem\n"
       "lib/loose.dat:1:1: modem\nlib/old/issue.tar.gz:sub/About.Dat:1:1: modem\n",
       ""},
      // A damaged member is an error; the search goes on with the rest, in the archive too.
      {"grep modem mixed", 2,
       "mixed/a.dat:1:1: modem\nmixed/bad.zip:sub/About.Dat:1:1: modem\nmixed/z.dat:1:1: modem\n",
       "mixed/bad.zip:INT-ART.DAT: "},
      {"grep modem secret.zip", 2, "secret.zip:sub/About.Dat:1:1: modem\n",
       "secret.zip:INT-ART.DAT: encrypted"},
      {"grep modem junk.zip mag.zip:sub/About.Dat", 2, "mag.zip:sub/About.Dat:1:1: modem\n",
       "junk.zip: not an archive"},
      {"grep modem word.zip", 2, "", "word.zip: not an archive"},
      {"grep modem damaged.tar", 2, "damaged.tar:sub/About.Dat:1:1: modem\n",
       "damaged.tar: the header after sub/About.Dat is damaged (Damaged tar archive)"},
  };
  for (const Case& c : cases) {
    const ToolRun run = dir_.Run(c.args);
    EXPECT_EQ(run.status, c.status) << c.args << ": " << run.err;
    EXPECT_EQ(run.out, c.out) << c.args;
    if (*c.in_err == '\0') {
      EXPECT_EQ(run.err, "") << c.args;
    } else {
      EXPECT_NE(run.err.find(c.in_err), std::string::npos) << c.args << ": " << run.err;
    }
  }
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

TEST_F(Grep, OnSeveralThreadsWritesWhatOneThreadWritesInTheSameOrder) {
  // Files of different sizes so that the threads finish out of order, a damaged archive among
  // them, and two operands.
  for (int n = 0; n < 40; ++n) {
    std::vector<std::string> rows(static_cast<size_t>(1 + (n * 37) % 200), "filler row");
    if (n % 3 == 0) rows[rows.size() / 2] = "a modem in file " + std::to_string(n);
    char name[32];
    std::snprintf(name, sizeof name, "many/d%02d/f%02d.dat", n / 8, n);
    dir_.Write(name, DatFile({{"t", TextRows(rows)}, {"u", TextRows({"modem again"})}}));
  }
  dir_.Write("many/d02/broken.zip", "PK\x03\x04 not really a zip");
  for (const char* args : {"modem many mag.dat", "-c modem many", "-l 'modem in' many mag.dat"}) {
    const ToolRun one = dir_.Run(std::string("grep -j 1 ") + args);
    for (const char* jobs : {"-j 2", "-j 8", ""}) {
      const ToolRun several = dir_.Run(std::string("grep ") + jobs + " " + args);
      EXPECT_EQ(several.out, one.out) << args << " " << jobs;
      EXPECT_EQ(several.err, one.err) << args << " " << jobs;
      EXPECT_EQ(several.status, one.status) << args << " " << jobs;
    }
    EXPECT_EQ(one.status, 2) << args << ": the damaged archive";
    EXPECT_NE(one.err.find("broken.zip"), std::string::npos) << args << ": " << one.err;
  }
  EXPECT_EQ(dir_.Run("grep -j 0 modem many").status, 2);
  EXPECT_NE(dir_.Run("grep -j x modem many").err.find("-j takes 1 to 256"), std::string::npos);
}

}  // namespace
}  // namespace emag::dat
