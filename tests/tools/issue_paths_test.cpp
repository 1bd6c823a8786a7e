// emag-dat on an issue's paths as emag opens them: archives, a member of one, a pack of
// several issues, a path without DAT files, and the issue's frame file.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "src/data/dat_format.h"
#include "tests/tools/emag_dat_fixture.h"

namespace emag::dat {
namespace {

namespace fs = std::filesystem;

std::string Record(const std::string& title, size_t rows) {
  const std::vector<uint8_t> r =
      data::EncodeDatRecord(title, std::vector<uint8_t>(rows * 160, 0x07));
  return {r.begin(), r.end()};
}

class IssuePaths : public EmagDat {
 protected:
  // An issue of two DAT files in `folder`.
  void WriteIssue(const std::string& folder, const std::string& title) {
    fs::create_directories(dir_ / folder);
    Write(folder + "/misc.dat", Record("intro", 210) + Record("exit", 21));
    Write(folder + "/INT-ART.DAT", Record(title, 30));
  }
};

TEST_F(IssuePaths, ArchivesAndTheirMembersAreReadAsTheirFilesWouldBe) {
  WriteIssue("pack/one", "first story");
  WriteIssue("pack/two", "second story");
  ASSERT_EQ(Shell("cd pack && zip -q -r ../pack.zip one two && cd one && zip -q ../../one.zip "
                  "misc.dat INT-ART.DAT")
                .status,
            0);
  const struct {
    std::string args;
    int status;
    std::string output;
  } kCases[] = {
      {"list one.zip:int-art.dat", 0, "one.zip:int-art.dat: 1 record"},
      {"list pack.zip:two/int-art.dat", 0, "second story"},
      {"list pack.zip:int-art.dat", 1,
       "pack.zip holds 2 issues: one, two; name one as "
       "pack.zip:ISSUE/int-art.dat"},
      {"list one.zip:about.dat", 1, "one.zip: no about.dat in it"},
      {"check one.zip", 0, "one.zip:misc.dat: record 1: note: the intro plays in two stages"},
      {"check pack.zip two", 0, "pack.zip:two:about.dat: warning: missing"},
      {"check pack.zip", 1, "pack.zip: error: pack.zip holds 2 issues: one, two"},
      {"check pack", 1, "pack: error: pack holds 2 issues"},
      {"check pack/one", 0, "0 errors"},
  };
  for (const auto& c : kCases) {
    const Outcome run = Call(c.args);
    EXPECT_EQ(run.status, c.status) << c.args << "\n" << run.output;
    EXPECT_NE(run.output.find(c.output), std::string::npos) << c.args << "\n" << run.output;
  }
}

TEST_F(IssuePaths, CheckOfAPathWithoutDatFilesIsAnError) {
  fs::create_directories(dir_ / "empty");
  Write("empty/readme.txt", "no issue");
  ASSERT_EQ(Shell("cd empty && zip -q ../empty.zip readme.txt").status, 0);
  for (const char* path : {"empty", "empty.zip"}) {
    const Outcome run = Call(std::string("check ") + path);
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find(std::string(path) + ": error: no issue here (none of misc.dat, "
                                                  "intrface.dat, int-art.dat, bbs-pack.dat"),
              std::string::npos)
        << run.output;
  }
}

TEST_F(IssuePaths, CheckReportsEachProblemOfTheFrameFile) {
  WriteIssue("issue", "story");
  Outcome defaults = Call("frame --default", "2>/dev/null");
  ASSERT_EQ(defaults.status, 0);
  Write("issue/frame.ini", defaults.output);
  Outcome run = Call("check issue");
  EXPECT_EQ(run.output.find("frame.ini"), std::string::npos) << run.output;

  fs::remove(dir_ / "issue/frame.ini");
  Write("issue/Frame.Ini", defaults.output + "colour = red\nheader = gone.ans\n");
  const auto line = std::count(defaults.output.begin(), defaults.output.end(), '\n') + 1;
  ASSERT_EQ(Shell("cd issue && zip -q ../issue.zip misc.dat INT-ART.DAT Frame.Ini").status, 0);
  for (const char* path : {"issue", "issue.zip"}) {
    run = Call(std::string("check ") + path);
    EXPECT_EQ(run.status, 1) << run.output;
    const std::string where = std::string(path) + (fs::is_directory(dir_ / path) ? "/" : ":");
    EXPECT_NE(run.output.find(where + "Frame.Ini:" + std::to_string(line) +
                              ": error: unknown key \"colour\"; ignored"),
              std::string::npos)
        << run.output;
    EXPECT_NE(run.output.find(where + "Frame.Ini:" + std::to_string(line + 1) +
                              ": error: the header gone.ans is missing"),
              std::string::npos)
        << run.output;
  }
  EXPECT_EQ(Call("frame").status, 2);
}

}  // namespace
}  // namespace emag::dat
