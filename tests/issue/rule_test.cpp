// The rule that finds an issue among a listing's paths: one folder, a pack's list, or the
// reason there is neither, the same for a directory, an archive and the page's zip.
#include "src/issue/rule.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace emag::issue {
namespace {

using Kind = Choice::Kind;

// The message for a listing without an issue names these six in this same order. They are lower
// case, yet the deep folder case holds nothing but MISC.DAT and still counts as an issue, so names
// match in any case and one of the six is enough.
const std::vector<std::string> kSix = {"misc.dat",     "intrface.dat", "int-art.dat",
                                       "bbs-pack.dat", "top20.dat",    "about.dat"};

// Puts the names under a folder: In("a/b", {"x"}) gives "a/b/x". An empty folder stands for the
// top of the listing and gives the bare name, without a leading slash.
std::vector<std::string> In(const std::string& folder, const std::vector<std::string>& names) {
  std::vector<std::string> paths;
  for (const std::string& name : names)
    paths.push_back(folder.empty() ? name : folder + "/" + name);
  return paths;
}

// Takes the first list by value and appends to that copy, so the listing keeps the order of its
// arguments. The cases use this to give folders in an order other than the expected one.
std::vector<std::string> Both(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The rows share one loop, and the kind a row expects decides which other fields are compared. A
// row can therefore leave the fields of the other kinds empty.
TEST(IssueRule, ChoosesOneFolderAPackOrSaysWhy) {
  struct Case {
    const char* what;
    std::vector<std::string> paths;
    // Empty when no name is asked for. Otherwise the rows show the order of the search: a full
    // path first, then a last part, and a match in any case after the exact spelling.
    std::string wanted;
    Kind kind;
    // An empty folder is a real answer here: with kIssue it means that the issue lies at the top
    // of the listing.
    std::string folder;               // for kIssue
    // Compared as a whole vector, so the order counts. It is byte order and not listing order: "a"
    // is listed before "A", but "A" (41h) is expected before "a" (61h).
    std::vector<std::string> issues;  // for kPack
    std::string message;              // a part of the message, for kPack and kError
  };
  const std::vector<Case> cases = {
      {"an issue at the top", Both(kSix, {"readme.txt"}), "", Kind::kIssue, "", {}, ""},
      {"the top wins over subfolders",
       Both(In("", {"misc.dat"}), In("old", kSix)),
       "",
       Kind::kIssue,
       "",
       {},
       ""},
      {"one folder deep down",
       In("a/b/ISSUE7", {"MISC.DAT"}),
       "",
       Kind::kIssue,
       "a/b/ISSUE7",
       {},
       ""},
      // A folder with part of the issue and another with all of it are still two issues, never
      // a mixture of the two.
      {"three files and six are two issues",
       Both(In("issueA", {"misc.dat", "top20.dat", "about.dat"}), In("issueB", kSix)),
       "",
       Kind::kPack,
       "",
       {"issueA", "issueB"},
       "holds 2 issues: issueA, issueB"},
      {"a folder inside another is an issue of its own",
       Both(In("Issue", kSix), In("Issue/old", kSix)),
       "",
       Kind::kPack,
       "",
       {"Issue", "Issue/old"},
       "emag P.zip ISSUE (e.g. emag P.zip Issue)"},
      {"named by its path",
       Both(In("Issue", kSix), In("Issue/old", kSix)),
       "Issue/old",
       Kind::kIssue,
       "Issue/old",
       {},
       ""},
      {"named by its last part",
       Both(In("Issue", kSix), In("Issue/old", kSix)),
       "old",
       Kind::kIssue,
       "Issue/old",
       {},
       ""},
      {"a path wins over a last part",
       Both(In("x", kSix), In("y/x", kSix)),
       "x",
       Kind::kIssue,
       "x",
       {},
       ""},
      {"one last part in two folders",
       Both(In("a/x", kSix), In("b/x", kSix)),
       "x",
       Kind::kPack,
       "",
       {"a/x", "b/x"},
       "holds 2 issues: a/x, b/x"},
      {"any case when it is unambiguous",
       Both(In("One", kSix), In("two", kSix)),
       "ONE",
       Kind::kIssue,
       "One",
       {},
       ""},
      {"the exact spelling first",
       Both(In("a", kSix), In("A", kSix)),
       "A",
       Kind::kIssue,
       "A",
       {},
       ""},
      {"folders that differ only in case",
       Both(In("a", kSix), In("A", kSix)),
       "",
       Kind::kPack,
       "",
       {"A", "a"},
       "holds 2 issues"},
      {"differ only in case, named in a third",
       Both(In("ab", kSix), In("AB", kSix)),
       "Ab",
       Kind::kPack,
       "",
       {"AB", "ab"},
       "Ab names 2 issues that differ only in case: AB, ab"},
      {"no such issue lists those there",
       Both(In("issue1", kSix), In("issue2", kSix)),
       "issue3",
       Kind::kError,
       "",
       {},
       "P.zip: no issue issue3 in it; its issues are issue1, issue2"},
      {"no DAT file at all",
       {"readme.txt", "art/logo.ans"},
       "",
       Kind::kError,
       "",
       {},
       "P.zip: no issue here (none of misc.dat, intrface.dat, int-art.dat, bbs-pack.dat, "
       "top20.dat and about.dat)"},
      {"an empty listing", {}, "", Kind::kError, "", {}, "no issue here"},
      // Names from the listing and the name asked for, shown with their controls visible.
      {"a folder name with controls",
       Both(In("a\x1b]2;T\x07", kSix), In("b\nc", kSix)),
       "",
       Kind::kPack,
       "",
       {"a\x1b]2;T\x07", "b\nc"},
       "holds 2 issues: a\\x1b]2;T\\x07, b\\x0ac; open one with emag P.zip ISSUE (e.g. emag P.zip "
       "'a\\x1b]2;T\\x07')"},
      // The command it suggests can be pasted into a shell without running a name.
      {"a folder name the shell would expand",
       Both(In("$(touch PWNED)", kSix), In("b", kSix)),
       "",
       Kind::kPack,
       "",
       {"$(touch PWNED)", "b"},
       "(e.g. emag P.zip '$(touch PWNED)')"},
      {"a name asked for with controls",
       In("issue1", kSix),
       "x\x1b[2J",
       Kind::kError,
       "",
       {},
       "P.zip: no issue x\\x1b[2J in it; its issue is issue1"},
      {"controls in a name that matches in any case",
       Both(In("ab\x07", kSix), In("AB\x07", kSix)),
       "Ab\x07",
       Kind::kPack,
       "",
       {"AB\x07", "ab\x07"},
       "P.zip: Ab\\x07 names 2 issues that differ only in case: AB\\x07, ab\\x07;"},
      {"a DAT name as a folder is no file",
       {"misc.dat/readme.txt"},
       "",
       Kind::kError,
       "",
       {},
       "no issue here"},
  };
  for (const Case& c : cases) {
    // Names the row in a failure, which would otherwise show nothing but a line number that all
    // rows share.
    SCOPED_TRACE(c.what);
    ChooseOptions options;
    options.folder = c.wanted;
    const Choice choice = ChooseIssue("P.zip", c.paths, options);
    EXPECT_EQ(choice.kind, c.kind);
    if (c.kind == Kind::kIssue) {
      // The folder comes back spelled as in the listing and with its whole path: asking for "ONE"
      // gives "One", and asking for "old" gives "Issue/old".
      EXPECT_EQ(choice.folder, c.folder);
    }
    if (c.kind == Kind::kPack) {
      // The names here are raw, with their control bytes intact, so that they can be used to find
      // the folder again. Escapes such as \x1b belong to the message alone.
      EXPECT_EQ(choice.issues, c.issues);
      // A pack has status 2 and an error status 1, so a caller can tell "choose one" from "nothing
      // found" without reading the message.
      EXPECT_EQ(choice.status, 2);
    }
    if (c.kind == Kind::kError) {
      EXPECT_EQ(choice.status, 1);
    }
    // An empty expected part is found at position 0 of whatever the message is, so the kIssue rows
    // ask nothing of it. The message is printed on failure because npos alone would not explain
    // the mismatch.
    EXPECT_NE(choice.message.find(c.message), std::string::npos) << choice.message;
    // No raw control byte may reach the message, whatever the listing or the name asked for holds.
    // Where char is signed, bytes from 80h up are negative, and the test for ch >= 0 keeps them
    // from being counted as controls.
    EXPECT_EQ(std::count_if(choice.message.begin(), choice.message.end(),
                            [](char ch) { return ch >= 0 && ch < 0x20; }),
              0)
        << choice.message;
  }
}

// Compares the whole message, as its end depends on the option: with how_to_name set, "name one
// as" and that text take the place of the default "open one with" and its example.
TEST(IssueRule, APackMessageSaysHowToNameAnIssue) {
  ChooseOptions options;
  // PATH is replaced by the name given to ChooseIssue, here P.zip, while ISSUE stays in the
  // message as a placeholder for the reader to fill in.
  options.how_to_name = "emag-dat check PATH ISSUE";
  const Choice choice = ChooseIssue("P.zip", Both(In("a", kSix), In("b", kSix)), options);
  EXPECT_EQ(choice.message, "P.zip holds 2 issues: a, b; name one as emag-dat check P.zip ISSUE");
}

TEST(IssueRule, PathsAndNames) {
  // The leading "./" goes and backslashes become slashes, but the case of the letters is kept.
  EXPECT_EQ(NormalPath("./ISSUE\\MISC.DAT"), "ISSUE/MISC.DAT");
  EXPECT_EQ(NormalPath("/a/b/"), "a/b");
  // The results are indexes into the listing, not names. "a/b/y" is left out because it lies in a
  // folder below "a", not directly in it.
  EXPECT_EQ(FilesIn({"a/x", "a/b/y", "z", "a/w"}, "a"), (std::vector<size_t>{0, 3}));
  EXPECT_EQ(FilesIn({"a/x", "z"}, ""), (std::vector<size_t>{1}));
  // The answer is 1, Frame.INI, although the exact spelling stands at 2: unlike the choice of a
  // folder, this search gives the exact spelling no preference.
  EXPECT_EQ(FindName({"README", "Frame.INI", "frame.ini"}, "frame.ini"), 1u);
  EXPECT_EQ(FindName({"README"}, "frame.ini"), std::string::npos);
  EXPECT_TRUE(IsDatName("INT-ART.DAT"));
  // The whole name has to match, so a DAT name with something after it does not count.
  EXPECT_FALSE(IsDatName("int-art.dat.bak"));
}

}  // namespace
}  // namespace emag::issue
