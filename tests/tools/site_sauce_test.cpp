// The SAUCE data on a collection's item pages and the index newest first: issues made by
// `emag-dat issue build` in the test, from ANSI sources with SAUCE records written by the
// project's own writers, and the manifests that must be left unused.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "src/art/ansi_writer.h"
#include "src/art/sauce.h"
#include "tests/tools/tool_run.h"

namespace emag::dat {
namespace {

namespace fs = std::filesystem;

// An ANSI picture of one line of text, with a SAUCE record of `date` (none without a title).
std::string AnsiSource(const std::string& text, const std::string& title,
                       const std::string& date = "", const std::string& author = "") {
  const std::vector<uint8_t> cells = TextRows({text});
  const AnsiText ansi = WriteAnsi(cells.data(), 1);
  std::string bytes(ansi.bytes.begin(), ansi.bytes.end());
  if (title.empty()) return bytes;
  Sauce sauce = AnsiSauce(title, 1, false, static_cast<uint32_t>(bytes.size()));
  sauce.date = date;
  sauce.author = author;
  const std::vector<uint8_t> record = EncodeSauce(sauce);
  return bytes + std::string(record.begin(), record.end());
}

struct Source {
  std::string title;  // the record's, in the manifest
  std::string path;   // relative to the issue's folder
  std::string bytes;
};

// The issue `folder` built in place from its int-art.dat records' sources, the other five
// files empty.
void BuildIssue(const ToolDir& dir, const std::string& folder, const std::vector<Source>& items) {
  std::string manifest = "[misc.dat]\n[intrface.dat]\n[int-art.dat]\n";
  for (const Source& item : items) {
    if (!item.bytes.empty()) dir.Write(folder + "/" + item.path, item.bytes);
    manifest += item.title + " = " + item.path + "\n";
  }
  manifest += "[bbs-pack.dat]\n[top20.dat]\n[about.dat]\n";
  dir.Write(folder + "/issue.txt", manifest);
  const ToolRun built = dir.Run("issue build " + folder + "/issue.txt");
  ASSERT_EQ(built.status, 0) << built.err;
}

bool Has(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// A page's text with the HTML escapes of its text taken back.
std::string Unescaped(std::string text) {
  for (const auto& [escape, c] : {std::pair<std::string, std::string>{"&quot;", "\""},
                                  {"&lt;", "<"},
                                  {"&gt;", ">"},
                                  {"&amp;", "&"}}) {
    for (size_t at; (at = text.find(escape)) != std::string::npos;)
      text.replace(at, escape.size(), c);
  }
  return text;
}

TEST(SiteSauce, ItemPagesShowTheSauceOfTheirSourcesInAFolderAndInAnArchive) {
  ToolDir dir;
  Sauce full = AnsiSauce("Night <City>", 400, false, 0);
  full.author = "kaz & co";
  full.group = "ACiD";
  full.date = "19960302";
  full.comments = {"the first line", "second", ""};
  // Art longer than the most a SAUCE record and its comments take at a file's end.
  const std::vector<std::string> rows(400, "night city " + std::string(60, '#'));
  const std::vector<uint8_t> cells = TextRows(rows);
  const AnsiText art = WriteAnsi(cells.data(), 400);
  ASSERT_GT(art.bytes.size(), kSauceTailBytes);
  const std::vector<uint8_t> record = EncodeSauce(full);
  const std::string full_source =
      std::string(art.bytes.begin(), art.bytes.end()) + std::string(record.begin(), record.end());
  const std::vector<Source> items = {
      {"night", "art/night.ans", full_source},
      {"plain", "art/plain.ans", AnsiSource("no sauce here", "")},
      {"dated", "art/dated.ans", AnsiSource("dated", "Dated", "19951224")},
  };
  BuildIssue(dir, "c/mag", items);
  // The same issue in a zip, in a folder of its own there, one source's name in capitals as
  // an archive made on DOS has it.
  fs::create_directories(dir.path() / "src");
  fs::copy(dir.path() / "c/mag", dir.path() / "src/zmag", fs::copy_options::recursive);
  fs::rename(dir.path() / "src/zmag/art/dated.ans", dir.path() / "src/zmag/art/DATED.ANS");
  ASSERT_EQ(std::system(("cd '" + (dir.path() / "src").string() + "' && zip -q -r '" +
                         (dir.path() / "c/zipped.zip").string() + "' zmag")
                            .c_str()),
            0);

  // A second folder makes `c` a collection rather than the folder of its one issue.
  dir.Write("c/other/int-art.dat", DatFile({{"other", TextRows({"other"})}}));
  const ToolRun run = dir.Run("site c -o out --no-search");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(Has(run.err, "note")) << run.err;
  for (const std::string issue : {"mag", "zipped-zip"}) {
    const std::string top = "out/issues/" + issue + "/items/";
    const std::string night = dir.Read(top + "int-art-1.html");
    for (const char* shown : {
             "<section class=\"sauce\" data-pagefind-ignore=\"\">",
             "<dt>title</dt><dd>Night &lt;City&gt;</dd>",
             "<dt>author</dt><dd>kaz &amp; co</dd>",
             "<dt>group</dt><dd>ACiD</dd>",
             "<dt>date</dt><dd><time datetime=\"1996-03-02\">1996-03-02</time></dd>",
             "<dt>type</dt><dd>ANSi (character)</dd>",
             "<dt>font</dt><dd>IBM VGA</dd>",
             "<dt>comments</dt><dd>the first line<br>second</dd>",
         }) {
      EXPECT_TRUE(Has(night, shown)) << issue << ": " << shown;
    }
    // The SAUCE data comes before the screen, whose text stays the record's alone.
    EXPECT_LT(night.find("class=\"sauce\""), night.find("<pre class=\"screen art\">"));
    EXPECT_FALSE(Has(dir.Read(top + "int-art-2.html"), "class=\"sauce\"")) << issue;
    EXPECT_TRUE(Has(dir.Read(top + "int-art-3.html"), "<dt>title</dt><dd>Dated</dd>")) << issue;
  }
  // The index shows each issue's latest date.
  EXPECT_TRUE(Has(dir.Read("out/index.html"), "<time datetime=\"1996-03-02\">1996-03-02</time>"));
  // The site of the issue alone shows them too.
  ASSERT_EQ(dir.Run("site c/mag -o one").status, 0);
  EXPECT_TRUE(Has(dir.Read("one/items/int-art-1.html"), "<dd>kaz &amp; co</dd>"));
}

TEST(SiteSauce, SourcesOutsideTheIssueOrUnreadableGiveTheirRecordsNone) {
  ToolDir dir;
  dir.Write("elsewhere/out.ans", AnsiSource("outside", "Outside"));
  dir.Write("elsewhere/folder/in.ans", AnsiSource("outside", "Outside"));
  const std::string outside = (dir.path() / "elsewhere/out.ans").string();
  fs::create_directories(dir.path() / "c/mag");
  fs::create_directory_symlink(dir.path() / "elsewhere/folder", dir.path() / "c/mag/linked");
  // Each source builds; then the folder is changed under the manifest.
  BuildIssue(dir, "c/mag",
             {
                 {"kept", "art/kept.ans", AnsiSource("kept", "Kept")},
                 {"climbs out", "../../elsewhere/out.ans", ""},
                 {"absolute", outside, ""},
                 {"a link out", "art/link.ans", AnsiSource("link", "Link")},
                 {"in a linked folder", "linked/in.ans", ""},
                 {"a fifo", "art/fifo.ans", AnsiSource("fifo", "Fifo")},
                 {"gone", "art/gone.ans", AnsiSource("gone", "Gone")},
             });
  fs::remove(dir.path() / "c/mag/art/link.ans");
  fs::create_symlink(dir.path() / "elsewhere/out.ans", dir.path() / "c/mag/art/link.ans");
  fs::remove(dir.path() / "c/mag/art/fifo.ans");
  ASSERT_EQ(::mkfifo((dir.path() / "c/mag/art/fifo.ans").c_str(), 0644), 0);
  fs::remove(dir.path() / "c/mag/art/gone.ans");
  // In archives: an encrypted source gives its record none; an encrypted manifest gives the
  // issue none, and does not keep it out of the site.
  const std::vector<Source> zipped = {{"open", "art/open.ans", AnsiSource("open", "Open")},
                                      {"locked", "art/locked.ans", AnsiSource("locked", "Lock")}};
  BuildIssue(dir, "src/z/mag", zipped);
  BuildIssue(dir, "src/y/mag", zipped);
  const std::string c = (dir.path() / "c").string();
  ASSERT_EQ(std::system(("cd '" + (dir.path() / "src/z").string() + "' && zip -q -r '" + c +
                         "/z.zip' mag -x mag/art/locked.ans && zip -q -P secret '" + c +
                         "/z.zip' mag/art/locked.ans && cd ../y && zip -q -r '" + c +
                         "/y.zip' mag -x mag/issue.txt && zip -q -P secret '" + c +
                         "/y.zip' mag/issue.txt")
                            .c_str()),
            0);
  // The linked folder holds no DAT file, so it is no issue of the collection; a second folder
  // makes `c` a collection rather than the folder of its one issue.
  dir.Write("c/other/int-art.dat", DatFile({{"other", TextRows({"other"})}}));
  const ToolRun run = dir.Run("site c -o out --no-search");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_FALSE(Has(run.err, "note")) << "a source's problem is no problem of the issue";
  EXPECT_TRUE(Has(dir.Read("out/issues/mag/items/int-art-1.html"), "<dd>Kept</dd>"));
  for (int record = 2; record <= 7; ++record) {
    EXPECT_FALSE(Has(dir.Read("out/issues/mag/items/int-art-" + std::to_string(record) + ".html"),
                     "class=\"sauce\""))
        << "record " << record;
  }
  EXPECT_TRUE(Has(dir.Read("out/issues/z-zip/items/int-art-1.html"), "<dd>Open</dd>"));
  EXPECT_FALSE(Has(dir.Read("out/issues/z-zip/items/int-art-2.html"), "class=\"sauce\""));
  EXPECT_FALSE(Has(dir.Read("out/issues/y-zip/items/int-art-1.html"), "class=\"sauce\""));
  EXPECT_TRUE(Has(dir.Read("out/issues/y-zip/items/int-art-1.html"), "open"));
}

TEST(SiteSauce, AManifestThatDoesNotDescribeTheDatFilesIsANoteAndUsedForNothing) {
  const struct {
    const char* what;
    const char* manifest;  // written over the one the issue was built from
    const char* said;
  } kCases[] = {
      {"a title changed",
       "[misc.dat]\n[intrface.dat]\n[int-art.dat]\nrenamed = a.ans\n"
       "[bbs-pack.dat]\n[top20.dat]\n[about.dat]\n",
       "int-art.dat record 1 is \"first\", and issue.txt line 4 names \"renamed\""},
      {"a record added",
       "[misc.dat]\n[intrface.dat]\n[int-art.dat]\nfirst = a.ans\n"
       "second = a.ans\n[bbs-pack.dat]\n[top20.dat]\n[about.dat]\n",
       "int-art.dat holds 1 record, and issue.txt lists 2"},
      {"a section missing", "[misc.dat]\n[intrface.dat]\n[int-art.dat]\nfirst = a.ans\n",
       "no [bbs-pack.dat] section"},
  };
  for (const auto& c : kCases) {
    ToolDir dir;
    BuildIssue(dir, "c/bad", {{"first", "a.ans", AnsiSource("first", "First", "19990101")}});
    BuildIssue(dir, "c/good", {{"fine", "a.ans", AnsiSource("fine", "Fine")}});
    dir.Write("c/bad/issue.txt", c.manifest);
    const ToolRun run = dir.Run("site c -o out --no-search");
    EXPECT_EQ(run.status, 0) << c.what << ": a note leaves no issue out: " << run.err;
    EXPECT_TRUE(Has(run.err, "note: bad: ")) << c.what << ": " << run.err;
    EXPECT_TRUE(Has(run.err, c.said)) << c.what << ": " << run.err;
    EXPECT_FALSE(Has(dir.Read("out/issues/bad/items/int-art-1.html"), "class=\"sauce\"")) << c.what;
    EXPECT_TRUE(Has(dir.Read("out/issues/good/items/int-art-1.html"), "<dd>Fine</dd>")) << c.what;
    const std::string report = dir.Read("out/problems.html");
    EXPECT_TRUE(Has(report, "<h1>Notes on the issues</h1>")) << c.what;
    EXPECT_TRUE(Has(report, "<a href=\"issues/bad/index.html\">bad</a> (bad): ")) << c.what;
    EXPECT_TRUE(Has(Unescaped(report), c.said)) << c.what << ": " << report;
    EXPECT_FALSE(Has(report, "good")) << c.what;
    EXPECT_TRUE(Has(dir.Read("out/index.html"), "<a href=\"problems.html#notes\">1 note</a>"))
        << c.what;
    EXPECT_FALSE(Has(dir.Read("out/index.html"), "1999")) << c.what << ": no date from it";
  }
}

// The order of the issues' names on a page of the index, from their links.
std::vector<std::string> Order(const std::string& page) {
  std::vector<std::string> names;
  const std::string mark = "<li><a href=\"issues/";
  for (size_t at = page.find(mark); at != std::string::npos; at = page.find(mark, at + 1)) {
    const size_t start = at + mark.size();
    names.push_back(page.substr(start, page.find('/', start) - start));
  }
  return names;
}

TEST(SiteSauce, TheIndexNewestFirstAndARerunThatChangesADate) {
  ToolDir dir;
  BuildIssue(dir, "c/alpha",
             {{"one", "a.ans", AnsiSource("one", "One", "19950601")},
              {"two", "b.ans", AnsiSource("two", "Two", "19940101")}});
  BuildIssue(dir, "c/beta", {{"one", "art/a.ans", AnsiSource("one", "One", "19970101")}});
  BuildIssue(dir, "c/gamma", {{"one", "a.ans", AnsiSource("one", "One", "")}});
  // A date that is no date is none.
  BuildIssue(dir, "c/delta", {{"one", "a.ans", AnsiSource("one", "One", "19971340")}});
  dir.Write("c/epsilon/int-art.dat", DatFile({{"no manifest", TextRows({"text"})}}));
  ASSERT_EQ(dir.Run("site c -o out --no-search").status, 0);

  const std::string by_name = dir.Read("out/index.html");
  const std::string newest = dir.Read("out/newest.html");
  EXPECT_EQ(Order(by_name),
            (std::vector<std::string>{"alpha", "beta", "delta", "epsilon", "gamma"}));
  EXPECT_EQ(Order(newest),
            (std::vector<std::string>{"beta", "alpha", "delta", "epsilon", "gamma"}));
  for (const std::string& page : {by_name, newest}) {
    EXPECT_TRUE(Has(page, "<time datetime=\"1995-06-01\">1995-06-01</time>"));
    EXPECT_TRUE(Has(page, "<time datetime=\"1997-01-01\">1997-01-01</time>"));
    EXPECT_FALSE(Has(page, "1994-01-01")) << "an issue shows its latest date only";
  }
  EXPECT_TRUE(Has(by_name, "5 issues, by name &middot; <a href=\"newest.html\">newest first</a>"));
  EXPECT_TRUE(Has(newest, "5 issues, newest first &middot; <a href=\"index.html\">by name</a>"));

  // A source's new date remakes its issue alone; the others keep theirs from the manifest.
  fs::remove(dir.path() / "out/issues/beta/sheet.png");
  dir.Write("c/alpha/b.ans", AnsiSource("two", "Two", "19990101"));
  ASSERT_EQ(dir.Run("site c -o out --no-search").status, 0);
  EXPECT_FALSE(fs::exists(dir.path() / "out/issues/beta/sheet.png"));
  EXPECT_EQ(Order(dir.Read("out/newest.html")),
            (std::vector<std::string>{"alpha", "beta", "delta", "epsilon", "gamma"}));
  EXPECT_TRUE(Has(dir.Read("out/newest.html"), "1997-01-01"));
  EXPECT_TRUE(Has(dir.Read("out/issues/alpha/items/int-art-2.html"), "1999-01-01"));
}

}  // namespace
}  // namespace emag::dat
