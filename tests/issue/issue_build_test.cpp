// The issue builder as a library: what a caller that rebuilds an issue gets back, in memory,
// and what it writes only when asked.
#include "src/issue/build/issue_build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"

namespace emag::issue::build {
namespace {

namespace fs = std::filesystem;

class IssueBuilder : public ::testing::Test {
 protected:
  void SetUp() override {
    // 50 empty lines.
    Write("intro.txt", std::string(25 * 2, '\n'));
    Write("exit.txt", "bye\n");
    Write("menu.txt", "menu\n");
    Write("story.txt", "a story\n");
    // Naming Head.ANS here is what brings the picture into the built files; issue.txt does not
    // mention it.
    Write("frame.ini", "header = Head.ANS\n");
    Write("Head.ANS", "head\r\n");
    Write("issue.txt",
          "[about.dat]\nabout = story.txt\n"
          "[misc.dat]\nintro = intro.txt\nexit = exit.txt\n"
          "[intrface.dat]\none = menu.txt\ntwo = menu.txt\n"
          "[int-art.dat]\nstory = story.txt\nagain = story.txt\n"
          "[bbs-pack.dat]\nboard = story.txt\n[top20.dat]\npic = story.txt\n");
  }

  // Replaces a file of the same name. The temporary stream closes at the end of the statement, so
  // the bytes are on disk before a build reads them, and binary mode keeps the line ends as given.
  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_.path() / name, std::ios::binary) << bytes;
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const fs::directory_entry& e : fs::directory_iterator(dir_.path())) {
      names.push_back(e.path().filename().string());
    }
    // A directory is iterated in no fixed order, so two listings can only be compared once sorted.
    std::sort(names.begin(), names.end());
    return names;
  }

  emag::testing::TempDir dir_{"emag-issue-build"};
};

TEST_F(IssueBuilder, BuildsInMemoryInTheReadersOrderAndWritesOnlyWhenAsked) {
  const std::vector<std::string> before = Names();
  const BuiltIssue built = BuildIssue(dir_.path() / "issue.txt");
  ASSERT_TRUE(built.ok()) << (built.problems.empty() ? "" : built.problems[0].Text());
  EXPECT_EQ(Names(), before) << "building writes nothing";

  std::vector<std::string> names;
  for (const BuiltFile& file : built.files) names.push_back(file.name);
  EXPECT_EQ(names,
            (std::vector<std::string>{"misc.dat", "intrface.dat", "int-art.dat", "bbs-pack.dat",
                                      "top20.dat", "about.dat", "frame.ini", "Head.ANS"}));
  // Each record is 24 bytes plus one row of 80 two-byte cells: 2 * 184 = 368.
  EXPECT_EQ(built.files[2].bytes.size(), 2 * (24 + 160u)) << "two records of one row";

  // Findings of a record are told at its line; of a whole file, at its section's.
  EXPECT_EQ(built.At("int-art.dat", 2, Level::kWarning, "w").line, 11);
  EXPECT_EQ(built.At("int-art.dat", 0, Level::kWarning, "w").line, 9);
  // int-art.dat has two records, so record 3 has no line of its own. The finding falls back to the
  // section's line and carries the record's number in its message.
  const Problem past = built.At("int-art.dat", 3, Level::kWarning, "w");
  EXPECT_EQ(past.line, 9);
  EXPECT_EQ(past.message, "record 3: w");

  // Neither out nor out/issue exists yet, so writing has to create both levels.
  const fs::path out = dir_.path() / "out" / "issue";
  ASSERT_EQ(WriteBuiltIssue(built, out, "emag-test"), std::nullopt);
  for (const BuiltFile& file : built.files) {
    std::ifstream in(out / file.name, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}),
              std::string(file.bytes.begin(), file.bytes.end()))
        << file.name;
  }
}

TEST_F(IssueBuilder, ProblemsCarryTheirFileLineAndColumnAndLeaveNoFiles) {
  // The second line is 81 characters long, one past an 80-column row, and so the error is placed
  // at column 81.
  Write("wide.txt", "ok\n" + std::string(81, 'w') + "\n");
  Write("issue.txt",
        "[misc.dat]\nintro = intro.txt\nexit = gone.txt\n[intrface.dat]\n[int-art.dat]\n"
        "wide = wide.txt\n[bbs-pack.dat]\n[top20.dat]\n[about.dat]\n");
  const BuiltIssue built = BuildIssue(dir_.path() / "issue.txt");
  EXPECT_FALSE(built.ok());
  // One error is enough to withhold all the files, including those whose sources were fine.
  EXPECT_TRUE(built.files.empty());
  // The build goes on after the missing exit.txt source and finds the wide line too, so one run
  // reports both. The empty sections add no problem.
  ASSERT_EQ(built.problems.size(), 2u);
  EXPECT_EQ(built.problems[0].file, (dir_.path() / "issue.txt").string());
  EXPECT_EQ(built.problems[0].line, 3);
  EXPECT_EQ(built.problems[1].file, (dir_.path() / "wide.txt").string());
  EXPECT_EQ(built.problems[1].line, 2);
  EXPECT_EQ(built.problems[1].column, 81);
  EXPECT_EQ(built.problems[1].level, Level::kError);
}

}  // namespace
}  // namespace emag::issue::build
