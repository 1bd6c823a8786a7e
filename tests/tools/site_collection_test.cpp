// `emag-dat site` of a collection built by the test: the issues it finds in folders, archives
// and packs, those it leaves out and says so, and what a rerun into the same folder remakes.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <utility>
#include <vector>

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

// A stand-in for Pagefind: it notes each run's glob in `runs`, and writes into its output
// folder the glob, an entry file, the UI's files and one file the pages never load. Its
// version is what the file `version` says.
void WritePagefind(const ToolDir& dir, const std::string& name, const std::string& before_end) {
  dir.Write(name,
            "#!/bin/sh\n# --site SITE --glob GLOB --output-path OUT --quiet\n"
            "if [ \"$1\" = --version ]; then cat version 2>/dev/null || echo 1.0; exit 0; fi\n"
            "echo \"$4\" >> runs\nmkdir -p \"$6\" && echo \"$4\" > \"$6/glob\" || exit 1\n" +
                before_end +
                "echo '{}' > \"$6/pagefind-entry.json\" && echo ui > \"$6/pagefind-ui.js\" &&\n"
                "echo css > \"$6/pagefind-ui.css\" && echo x > \"$6/pagefind-highlight.js\"\n");
  fs::permissions(dir.path() / name, fs::perms::owner_all);
}

// The shards search.js names, in its order.
std::vector<std::string> Shards(const ToolDir& dir) {
  const std::string script = dir.Read("out/pagefind/search.js");
  const size_t start = script.find("var shards = [");
  const size_t end = script.find(']', start);
  std::vector<std::string> names;
  if (start == std::string::npos || end == std::string::npos) return names;
  const std::string list = script.substr(start, end - start);
  for (size_t q = list.find('"'); q != std::string::npos; q = list.find('"', q)) {
    const size_t close = list.find('"', q + 1);
    names.push_back(list.substr(q + 1, close - q - 1));
    q = close + 1;
  }
  return names;
}

// Which shard's glob names the issue's folder; "" for none, "twice" for more than one.
std::string ShardHolding(const ToolDir& dir, const std::string& slug) {
  std::string found;
  for (const std::string& shard : Shards(dir)) {
    const std::string glob = dir.Read("out/pagefind/" + shard + "/glob");
    for (const char* sep : {"{", ","}) {
      for (const char* after : {",", "}"}) {
        if (glob.find(sep + slug + after) == std::string::npos) continue;
        found = found.empty() ? shard : "twice";
      }
    }
  }
  return found;
}

size_t Runs(const ToolDir& dir) {
  const std::string runs = dir.Read("runs");
  return static_cast<size_t>(std::count(runs.begin(), runs.end(), '\n'));
}

// What identifies a shard's entry file on the disk: a shard made again has another.
std::pair<ino_t, time_t> Stamp(const ToolDir& dir, const std::string& shard) {
  struct stat st {};
  ::stat((dir.path() / "out/pagefind" / shard / "pagefind-entry.json").c_str(), &st);
  return {st.st_ino, st.st_mtime};
}

const char* const kSlugs[] = {
    "mags-first",          "mags-pack-a",         "mags-pack-b", "zipped-zip",
    "deep-er-zpack-zip-x", "deep-er-zpack-zip-y", "one-same",    "two-same"};

TEST(SiteCollection, TheSearchIndexIsInShardsAndARerunRemakesOnlyTheShardsThatChanged) {
  ToolDir dir;
  WriteCollection(dir);
  WritePagefind(dir, "bin/pagefind", "");
  // Eight issues of one item page each, two pages to a shard: four shards.
  const std::string site = "site c -o out --pagefind bin/pagefind --shard-pages 2";
  const ToolRun run = dir.Run(site);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(dir.Read("out/.emag-site").find("\nsearch-shards\t4\n"), std::string::npos);
  const std::vector<std::string> shards = Shards(dir);
  ASSERT_GE(shards.size(), 2u) << dir.Read("out/pagefind/search.js");
  EXPECT_EQ(Runs(dir), shards.size()) << "one Pagefind for each shard that holds pages";
  for (const char* slug : kSlugs) {
    const std::string shard = ShardHolding(dir, slug);
    EXPECT_TRUE(!shard.empty() && shard != "twice") << slug << " in " << shard;
  }
  for (const std::string& shard : shards) {
    EXPECT_TRUE(shard[0] >= '0' && shard[0] <= '3') << shard;
    EXPECT_FALSE(fs::exists(dir.path() / "out/pagefind" / shard / "pagefind-highlight.js"));
  }
  EXPECT_EQ(dir.Read("out/pagefind/pagefind-ui.js"), "ui\n");
  for (const char* page : {"out/index.html", "out/issues/mags-first/index.html",
                           "out/issues/mags-first/items/int-art-1.html", "out/problems.html"}) {
    const std::string text = dir.Read(page);
    EXPECT_NE(text.find("pagefind/pagefind-ui.js\""), std::string::npos) << page;
    EXPECT_NE(text.find("pagefind/search.js\""), std::string::npos) << page;
  }
  EXPECT_NE(dir.Read("out/issues/mags-first/items/int-art-1.html").find("data-pagefind-body"),
            std::string::npos);

  // Nothing changed: no Pagefind.
  EXPECT_EQ(dir.Run(site).status, 1);
  EXPECT_EQ(Runs(dir), shards.size());
  EXPECT_EQ(Shards(dir), shards);

  // One issue changed: its shard alone is made again, under a new name; the others' files
  // are the same files.
  std::map<std::string, std::pair<ino_t, time_t>> stamps;
  for (const std::string& shard : shards) stamps[shard] = Stamp(dir, shard);
  const std::string held = ShardHolding(dir, "mags-first");
  dir.Write("c/mags/first/int-art.dat", DatFile({{"hello", TextRows({"hello again"})}}));
  EXPECT_EQ(dir.Run(site).status, 1);
  EXPECT_EQ(Runs(dir), shards.size() + 1);
  const std::string remade = ShardHolding(dir, "mags-first");
  EXPECT_NE(remade, held);
  EXPECT_EQ(remade.substr(0, 2), held.substr(0, 2)) << "the same place among the shards";
  EXPECT_FALSE(fs::exists(dir.path() / "out/pagefind" / held)) << "the old shard goes";
  for (const std::string& shard : Shards(dir)) {
    if (shard == remade) continue;
    EXPECT_EQ(stamps.count(shard), 1u) << shard;
    EXPECT_EQ(Stamp(dir, shard), stamps[shard]) << shard;
  }

  // An issue that went: its shard is made again without it.
  fs::remove_all(dir.path() / "c/two");
  EXPECT_EQ(dir.Run(site).status, 1);
  EXPECT_EQ(Runs(dir), shards.size() + 2);
  EXPECT_EQ(ShardHolding(dir, "two-same"), "");
  EXPECT_NE(ShardHolding(dir, "one-same"), "");

  // Another count of shards makes every shard again; a count twice what is needed stays.
  const std::vector<std::string> four = Shards(dir);
  const size_t runs = Runs(dir);
  EXPECT_EQ(dir.Run("site c -o out --pagefind bin/pagefind --shard-pages 1").status, 1);
  EXPECT_NE(dir.Read("out/.emag-site").find("\nsearch-shards\t8\n"), std::string::npos);
  const std::vector<std::string> eight = Shards(dir);
  EXPECT_EQ(Runs(dir), runs + eight.size());
  for (const std::string& shard : eight) {
    EXPECT_EQ(std::find(four.begin(), four.end(), shard), four.end()) << shard;
  }
  for (const char* slug : kSlugs) {
    if (std::string(slug) != "two-same") {
      EXPECT_NE(ShardHolding(dir, slug), "") << slug;
    }
  }
  EXPECT_EQ(dir.Run(site).status, 1);
  EXPECT_EQ(Runs(dir), runs + eight.size());
  EXPECT_EQ(Shards(dir), eight);

  // Another Pagefind makes every shard again: the first shard's program searches them all.
  dir.Write("version", "pagefind 2.0\n");
  EXPECT_EQ(dir.Run(site).status, 1);
  EXPECT_EQ(Runs(dir), runs + 2 * eight.size());
  for (const std::string& shard : Shards(dir)) {
    EXPECT_EQ(std::find(eight.begin(), eight.end(), shard), eight.end()) << shard;
  }

  // Without --shard-pages, a collection this small is one shard.
  EXPECT_EQ(dir.Run("site c -o whole --pagefind bin/pagefind").status, 1);
  EXPECT_NE(dir.Read("whole/.emag-site").find("\nsearch-shards\t1\n"), std::string::npos);

  // Without search, no page asks for Pagefind's files.
  const ToolRun none = dir.Run("site c -o plain --pagefind bin/pagefind --no-search");
  EXPECT_EQ(none.status, 1) << none.err;
  EXPECT_EQ(dir.Read("plain/index.html").find("pagefind"), std::string::npos);
  EXPECT_FALSE(fs::exists(dir.path() / "plain/pagefind"));
}

TEST(SiteCollection, AShardNotMadeLeavesTheSearchAsItWas) {
  ToolDir dir;
  WriteCollection(dir);
  WritePagefind(dir, "bin/pagefind", "");
  const std::string site = "site c -o out --shard-pages 2 --pagefind ";
  ASSERT_EQ(dir.Run(site + "bin/pagefind").status, 1);
  const std::string script = dir.Read("out/pagefind/search.js");
  std::map<std::string, std::pair<ino_t, time_t>> stamps;
  for (const std::string& shard : Shards(dir)) stamps[shard] = Stamp(dir, shard);
  const std::string held = ShardHolding(dir, "mags-first");
  const std::string glob = dir.Read("out/pagefind/" + held + "/glob");
  dir.Write("c/mags/first/int-art.dat", DatFile({{"hello", TextRows({"hello again"})}}));

  // Pagefind fails, or the run is killed while Pagefind has written half a shard.
  WritePagefind(dir, "bin/fails", "exit 3\n");
  WritePagefind(dir, "bin/killed", "kill -KILL $PPID; sleep 5\n");
  for (const char* program : {"bin/fails", "bin/killed"}) {
    const ToolRun run = dir.Run(site + program);
    if (std::string(program) == "bin/fails") {
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.err.find("did not make the search index"), std::string::npos) << run.err;
    } else {
      EXPECT_NE(run.status, 0);
      EXPECT_NE(run.status, 1);
    }
    EXPECT_EQ(dir.Read("out/pagefind/search.js"), script) << program;
    EXPECT_EQ(dir.Read("out/pagefind/" + held + "/glob"), glob) << program;
    for (const auto& [shard, stamp] : stamps) EXPECT_EQ(Stamp(dir, shard), stamp) << shard;
  }
  // The killed run left its half-made shard in a hidden folder only, which the next run
  // removes; no folder has the new shard's name.
  std::vector<std::string> hidden;
  for (const auto& entry : fs::directory_iterator(dir.path() / "out/pagefind")) {
    const std::string name = entry.path().filename().string();
    if (name[0] == '.') {
      hidden.push_back(entry.path().string());
    } else if (entry.is_directory()) {
      EXPECT_EQ(stamps.count(name), 1u) << name;
    }
  }
  EXPECT_EQ(hidden.size(), 1u);
  ASSERT_EQ(dir.Run(site + "bin/pagefind").status, 1);
  for (const std::string& path : hidden) EXPECT_FALSE(fs::exists(path)) << path;
  EXPECT_NE(ShardHolding(dir, "mags-first"), held);
  EXPECT_NE(dir.Read("out/pagefind/search.js"), script);
}

}  // namespace
}  // namespace emag::dat
