// `emag-dat site` of a collection built by the test: the issues it finds in folders, archives
// and packs, those it leaves out and says so, and what a rerun into the same folder remakes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/tools/tool_run.h"

namespace emag::dat {
namespace {

namespace fs = std::filesystem;

void Zip(const ToolDir& dir, const std::string& from, const std::string& zip,
         const std::string& what) {
  fs::create_directories((dir.path() / zip).parent_path());
  ASSERT_EQ(std::system(("cd '" + (dir.path() / from).string() + "' && zip -q -r '" +
                         (dir.path() / zip).string() + "' " + what)
                            .c_str()),
            0);
}

// A collection of every kind: a folder with a frame file naming it, a folder pack of two, a
// zip of one issue, a zip pack of two, a damaged zip, a zip without DAT files, and two issues
// that share a folder's name.
void WriteCollection(const ToolDir& dir) {
  dir.Write("c/mags/first/int-art.dat", DatFile({{"hello", TextRows({"hello world"})}}));
  dir.Write("c/mags/first/frame.ini", "name = The First One\n");
  dir.Write("c/mags/pack/a/int-art.dat", DatFile({{"alpha", TextRows({"alpha text"})}}));
  dir.Write("c/mags/pack/b/int-art.dat", DatFile({{"beta", TextRows({"beta text"})}}));
  dir.Write("src/zipped/top20.dat", DatFile({{"zed", TextRows({"zipped text"})}}));
  Zip(dir, "src/zipped", "c/zipped.zip", "top20.dat");
  dir.Write("src/zpack/x/int-art.dat", DatFile({{"ex", TextRows({"x text"})}}));
  dir.Write("src/zpack/y/int-art.dat", DatFile({{"why", TextRows({"y text"})}}));
  Zip(dir, "src/zpack", "c/deep/er/zpack.zip", "x y");
  dir.Write("c/damaged.zip", "PK\x03\x04 and then nothing of a zip");
  dir.Write("src/notes/readme.txt", "no issue here");
  Zip(dir, "src/notes", "c/notes.zip", "readme.txt");
  dir.Write("c/one/same/int-art.dat", DatFile({{"one", TextRows({"one"})}}));
  dir.Write("c/two/same/int-art.dat", DatFile({{"two", TextRows({"two"})}}));
}

TEST(SiteCollection, EveryIssueIsListedAndEachProblemReported) {
  ToolDir dir;
  WriteCollection(dir);
  const ToolRun run = dir.Run("site c -o out --no-search -j 3");
  EXPECT_EQ(run.status, 1) << "two archives were left out";
  EXPECT_NE(run.err.find("damaged.zip"), std::string::npos) << run.err;
  EXPECT_NE(run.err.find("notes.zip"), std::string::npos) << run.err;
  const std::string report = dir.Read("out/problems.html");
  EXPECT_NE(report.find("damaged.zip"), std::string::npos);
  EXPECT_NE(report.find("notes.zip"), std::string::npos);

  const std::string index = dir.Read("out/index.html");
  EXPECT_NE(index.find("href=\"problems.html\""), std::string::npos);
  const struct {
    const char* name;
    const char* where;
    const char* folder;
  } kIssues[] = {
      {"The First One", "mags/first", "mags-first"},
      {">a<", "mags/pack/a", "mags-pack-a"},
      {">b<", "mags/pack/b", "mags-pack-b"},
      {">zipped<", "zipped.zip", "zipped-zip"},
      {">x<", "deep/er/zpack.zip:x", "deep-er-zpack-zip-x"},
      {">y<", "deep/er/zpack.zip:y", "deep-er-zpack-zip-y"},
      {">same<", "one/same", "one-same"},
      {">same<", "two/same", "two-same"},
  };
  for (const auto& issue : kIssues) {
    EXPECT_NE(index.find(issue.name), std::string::npos) << issue.name;
    EXPECT_NE(index.find(std::string(" &middot; ") + issue.where + "<"), std::string::npos)
        << issue.where;
    const std::string top = std::string("out/issues/") + issue.folder + "/";
    EXPECT_NE(index.find(std::string("href=\"issues/") + issue.folder + "/index.html\""),
              std::string::npos)
        << issue.folder;
    EXPECT_TRUE(fs::is_regular_file(dir.path() / top / "index.html")) << top;
    EXPECT_TRUE(fs::is_regular_file(dir.path() / top / "sheet.png")) << top;
  }
  // The names sort the list: "same" twice, each with where it was found.
  EXPECT_LT(index.find("one/same<"), index.find("two/same<"));
  EXPECT_LT(index.find("The First One"), index.find(">zipped<"));

  // An issue found as a folder is offered as a zip of it, which opens as the issue again; one
  // found in an archive links the archive, copied once for all its issues.
  const std::string first = dir.Read("out/issues/mags-first/index.html");
  EXPECT_NE(first.find("<h1>The First One</h1>"), std::string::npos);
  EXPECT_NE(first.find("href=\"mags-first.zip\""), std::string::npos);
  const ToolRun again = dir.Run("text out/issues/mags-first/mags-first.zip:first/int-art.dat 1");
  EXPECT_EQ(again.status, 0) << again.err;
  EXPECT_NE(again.out.find("hello world"), std::string::npos);
  EXPECT_NE(dir.Read("out/issues/deep-er-zpack-zip-y/index.html")
                .find("href=\"../../files/deep-er-zpack-zip.zip\""),
            std::string::npos);
  EXPECT_EQ(dir.Read("out/files/deep-er-zpack-zip.zip"), dir.Read("c/deep/er/zpack.zip"));
  // Item pages lead back to their issue and to the collection.
  const std::string item = dir.Read("out/issues/mags-pack-b/items/int-art-1.html");
  EXPECT_NE(item.find("href=\"../../../emag.css\""), std::string::npos);
  EXPECT_NE(item.find("href=\"../../../index.html\""), std::string::npos);
  EXPECT_NE(item.find("beta text"), std::string::npos);
}

TEST(SiteCollection, ARerunRemakesOnlyWhatChanged) {
  ToolDir dir;
  WriteCollection(dir);
  ASSERT_EQ(dir.Run("site c -o out --no-search").status, 1);
  // A file removed from an issue's site shows whether a rerun remade that issue.
  fs::remove(dir.path() / "out/issues/mags-pack-a/sheet.png");
  fs::remove(dir.path() / "out/issues/mags-pack-b/sheet.png");
  dir.Write("c/mags/pack/b/int-art.dat", DatFile({{"beta", TextRows({"beta changed"})}}));
  fs::remove_all(dir.path() / "c/two");
  const ToolRun rerun = dir.Run("site c -o out --no-search");
  EXPECT_EQ(rerun.status, 1) << "the same two archives are left out: " << rerun.err;
  EXPECT_FALSE(fs::exists(dir.path() / "out/issues/mags-pack-a/sheet.png"))
      << "an issue that did not change is not made again";
  EXPECT_TRUE(fs::exists(dir.path() / "out/issues/mags-pack-b/sheet.png"));
  EXPECT_NE(dir.Read("out/issues/mags-pack-b/items/int-art-1.html").find("beta changed"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(dir.path() / "out/issues/two-same")) << "a removed issue goes";
  EXPECT_EQ(dir.Read("out/index.html").find("two/same"), std::string::npos);
  EXPECT_NE(dir.Read("out/index.html").find("one/same"), std::string::npos);

  // Once every issue is in, the report goes.
  fs::remove(dir.path() / "c/damaged.zip");
  fs::remove(dir.path() / "c/notes.zip");
  EXPECT_EQ(dir.Run("site c -o out --no-search").status, 0);
  EXPECT_FALSE(fs::exists(dir.path() / "out/problems.html"));
  EXPECT_EQ(dir.Read("out/index.html").find("problems.html"), std::string::npos);

  // Other options shape every page: each issue is made again.
  ASSERT_EQ(dir.Run("site c -o out --no-search --thumb-width 120").status, 0);
  EXPECT_TRUE(fs::exists(dir.path() / "out/issues/mags-pack-a/sheet.png"));
}

TEST(SiteCollection, TheOutputFolderAndTheOptions) {
  ToolDir dir;
  WriteCollection(dir);
  dir.Write("taken/mine.txt", "someone's file");
  const struct {
    const char* args;
    int status;
    const char* message;
  } kCases[] = {
      {"site c -o taken --no-search", 2, "holds no site of a collection (--force"},
      {"site c -o new -j 0", 2, "-j takes 1 to 256"},
      {"site c -o new --pagefind ./nothing-here", 2, "is no program"},
      {"site c -o new --reader r/index.html", 2, "--with-reader, not"},
      {"site c/mags/first -o new -j 2", 2, "-j is for a collection"},
  };
  for (const auto& c : kCases) {
    const ToolRun run = dir.Run(c.args);
    EXPECT_EQ(run.status, c.status) << c.args << ": " << run.err;
    EXPECT_NE(run.err.find(c.message), std::string::npos) << c.args << ": " << run.err;
  }
  EXPECT_FALSE(fs::exists(dir.path() / "new"));
  EXPECT_EQ(dir.Run("site c -o taken --no-search --force").status, 1);
  EXPECT_EQ(dir.Read("taken/mine.txt"), "someone's file");
}

TEST(SiteCollection, PagefindIndexesTheWrittenPagesAndEveryPageHasASearchBox) {
  ToolDir dir;
  WriteCollection(dir);
  // A stand-in for Pagefind that notes how it was run.
  dir.Write("bin/pagefind",
            "#!/bin/sh\nmkdir -p \"$2/pagefind\" && echo \"$@\" > \"$2/pagefind/ran\" && "
            "touch \"$2/pagefind/pagefind-entry.json\"\n");
  fs::permissions(dir.path() / "bin/pagefind", fs::perms::owner_all);
  const ToolRun run = dir.Run("site c -o out --pagefind bin/pagefind");
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_EQ(dir.Read("out/pagefind/ran"), "--site out --glob issues/*/items/*.html --quiet\n");
  for (const char* page : {"out/index.html", "out/issues/mags-first/index.html",
                           "out/issues/mags-first/items/int-art-1.html", "out/problems.html"}) {
    EXPECT_NE(dir.Read(page).find("pagefind/pagefind-ui.js\""), std::string::npos) << page;
  }
  EXPECT_NE(dir.Read("out/issues/mags-first/items/int-art-1.html").find("data-pagefind-body"),
            std::string::npos);
  // A rerun with nothing changed keeps the index; one after a change makes it again.
  fs::remove(dir.path() / "out/pagefind/ran");
  EXPECT_EQ(dir.Run("site c -o out --pagefind bin/pagefind").status, 1);
  EXPECT_FALSE(fs::exists(dir.path() / "out/pagefind/ran"));
  dir.Write("c/mags/first/int-art.dat", DatFile({{"hello", TextRows({"hello again"})}}));
  EXPECT_EQ(dir.Run("site c -o out --pagefind bin/pagefind").status, 1);
  EXPECT_TRUE(fs::exists(dir.path() / "out/pagefind/ran"));
  // Without search, no page asks for Pagefind's files.
  const ToolRun none = dir.Run("site c -o plain --pagefind bin/pagefind --no-search");
  EXPECT_EQ(none.status, 1) << none.err;
  EXPECT_EQ(dir.Read("plain/index.html").find("pagefind"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.path() / "plain/pagefind"));
}

}  // namespace
}  // namespace emag::dat
