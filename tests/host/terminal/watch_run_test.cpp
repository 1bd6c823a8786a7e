// emag --watch --terminal in a tmux pane: an article open and scrolled, its source changed, a
// build error, and the fix, each seen where the editor is.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

#include "tests/e2e/fixtures.h"
#include "tests/host/terminal/tmux_pane.h"

namespace emag::host::terminal {
namespace {

using testing::TmuxPane;

// The pane has a row to spare below the centred picture, for the status line.
constexpr int kPaneRows = 27;
constexpr size_t kStatusRow = 26;

// The pane's rows, padded to the whole pane.
std::vector<std::string> PaneRows(const TmuxPane& pane) {
  std::vector<std::string> rows = pane.Rows();
  rows.resize(std::max(rows.size(), static_cast<size_t>(kPaneRows)));
  return rows;
}

bool Shows(const TmuxPane& pane, const std::string& row) {
  const std::vector<std::string> rows = pane.Rows();
  return std::find(rows.begin(), rows.end(), row) != rows.end();
}

// `rows` with every `from` replaced by `to`.
std::vector<std::string> Replaced(std::vector<std::string> rows, const std::string& from,
                                  const std::string& to) {
  for (std::string& row : rows) {
    for (size_t at = row.find(from); at != std::string::npos; at = row.find(from, at + to.size())) {
      row.replace(at, from.size(), to);
    }
  }
  return rows;
}

// Waits until the pane shows `expected`; on a timeout the test fails showing both.
void ExpectPaneShows(const TmuxPane& pane, const std::vector<std::string>& expected,
                     const std::string& what) {
  if (!TmuxPane::WaitFor([&] { return PaneRows(pane) == expected; })) {
    EXPECT_EQ(PaneRows(pane), expected) << what;
  }
}

// The rows of the pane once the article rests at its end, as the headless host shows it on the
// issue built from the manifest in `issue`: the picture is centred, one blank row above it, and
// `status` below it.
std::vector<std::string> ArticleAtItsEnd(const e2e::TempDir& issue, const std::string& status) {
  const e2e::TempDir built("emag-watch-built");
  testing::CommandOutput(
      {EMAG_DAT_EXECUTABLE, "issue", "build", (issue / "issue.txt").string(), "-o", built.str()});
  std::vector<std::string> lines = e2e::Lines(
      testing::CommandOutput({EMAG_EXECUTABLE, "--headless", "--data-dir", built.str(), "--keys",
                              "wait:300 enter wait:150 enter wait:150 down wait:1500"}));
  if (lines.size() > 25) lines.erase(lines.begin(), lines.end() - 25);
  lines.insert(lines.begin(), "");
  lines.resize(kPaneRows);
  lines[kStatusRow] = status;
  return lines;
}

TEST(WatchRun, AChangedArticleShowsOnTheSameRowsAndABuildErrorKeepsTheLastGoodIssue) {
  e2e::TempDir issue("emag-watch-issue");
  e2e::TempDir pane_dir("emag-watch-pane");
  e2e::WriteManifestIssue(issue, "article");
  TmuxPane pane(pane_dir, 80, kPaneRows, {EMAG_EXECUTABLE, "--watch", "--terminal", issue.str()},
                {"COLORTERM=truecolor"});
  ASSERT_TRUE(TmuxPane::WaitFor([&] { return Shows(pane, "the intro"); }));
  pane.SendKeys({"Enter"});
  ASSERT_TRUE(TmuxPane::WaitFor([&] { return Shows(pane, "menu row 1"); }));
  pane.SendKeys({"Enter"});
  ASSERT_TRUE(TmuxPane::WaitFor([&] { return Shows(pane, "article row 1"); }));
  // Down scrolls the article to its end, where it rests.
  pane.SendKeys({"Down"});
  const std::vector<std::string> at_end = ArticleAtItsEnd(issue, "");
  ASSERT_NE(std::find(at_end.begin(), at_end.end(), "article row 60"), at_end.end());
  ExpectPaneShows(pane, at_end, "the article at its end");

  // The same rows of the article, with their new text.
  e2e::WriteManifestIssue(issue, "changed");
  ExpectPaneShows(pane, Replaced(at_end, "article row", "changed row"), "the changed article");

  // A manifest line without "=": the error below the picture, the last good issue above it.
  std::ofstream(issue / "issue.txt", std::ios::app) << "a line without an equals sign\n";
  ASSERT_TRUE(TmuxPane::WaitFor([&] { return !PaneRows(pane)[kStatusRow].empty(); }));
  const std::string status = PaneRows(pane)[kStatusRow];
  EXPECT_NE(status.find("issue.txt:15: error: expected TITLE = SOURCE"), std::string::npos)
      << status;
  std::vector<std::string> kept = Replaced(at_end, "article row", "changed row");
  kept[kStatusRow] = status;
  ExpectPaneShows(pane, kept, "the error under the last good issue");

  // Fixed: the status line goes, and the new text shows.
  e2e::WriteManifestIssue(issue, "fixed");
  ExpectPaneShows(pane, Replaced(at_end, "article row", "fixed row"), "the fixed issue");
  pane.SendKeys({"C-q"});
  ASSERT_TRUE(TmuxPane::WaitFor([&] { return pane.ExitStatus().has_value(); }));
  EXPECT_EQ(pane.ExitStatus(), 0);
}

}  // namespace
}  // namespace emag::host::terminal
