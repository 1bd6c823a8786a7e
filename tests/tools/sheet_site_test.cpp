// `emag-dat sheet` and `emag-dat site` on small issues built by the test: what the pictures
// hold, what happens to records that cannot be read, and the rules for the output folder and
// the reader link. The sample issue's site is checked page by page by site_check.py.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "src/common/png/png_file.h"
#include "tests/tools/tool_run.h"

namespace emag::dat {
namespace {

constexpr uint32_t kLightGreen = 0x55FF55;

// 25 rows of full blocks in light green: a screen that is one colour to its edges.
std::vector<uint8_t> GreenScreen() {
  std::vector<uint8_t> cells;
  for (int i = 0; i < 80 * 25; ++i) cells.insert(cells.end(), {0xDB, 0x0A});
  return cells;
}

struct Box {
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  long pixels = 0;
  int width() const { return right - left + 1; }
  int height() const { return bottom - top + 1; }
};

Box BoxOf(const common::Image& image, uint32_t rgb) {
  Box box;
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (image.pixels[static_cast<size_t>(y) * image.width + x] != rgb) continue;
      box.left = std::min(box.left, x), box.right = std::max(box.right, x);
      box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
      ++box.pixels;
    }
  }
  return box;
}

TEST(Sheet, EachScreenIsScaledToTheThumbnailWidth) {
  ToolDir dir;
  dir.Write("issue/INT-ART.DAT", DatFile({{"green", GreenScreen()}}));
  for (const auto& [args, width, height] : {std::tuple<const char*, int, int>{"", 240, 133},
                                            {"--thumb-width 120", 120, 67},
                                            {"--thumb-width 720", 720, 400},
                                            {"--aspect off", 240, 133},
                                            {"--aspect 4:3", 240, 180},
                                            {"--aspect 4:3 --thumb-width 719", 719, 539}}) {
    const ToolRun run = dir.Run(std::string("sheet issue -o sheet.png --force ") + args);
    ASSERT_EQ(run.status, 0) << args << ": " << run.err;
    const std::optional<common::Image> sheet = common::ReadPng(dir.path() / "sheet.png");
    ASSERT_TRUE(sheet.has_value());
    const Box box = BoxOf(*sheet, kLightGreen);
    EXPECT_EQ(box.width(), width) << args;
    EXPECT_EQ(box.height(), height) << args;
    EXPECT_EQ(box.pixels, static_cast<long>(width) * height) << args << ": one solid screen";
  }
}

TEST(Sheet, ScalesSmoothly) {
  ToolDir dir;
  // Left half blocks, white on black: 4 of every 9 pixels across are white.
  std::vector<uint8_t> cells;
  for (int i = 0; i < 80 * 25; ++i) cells.insert(cells.end(), {0xDD, 0x0F});
  dir.Write("int-art.dat", DatFile({{"stripes", cells}}));
  ASSERT_EQ(dir.Run("sheet int-art.dat -o sheet.png --thumb-width 80").status, 0);
  const std::optional<common::Image> sheet = common::ReadPng(dir.path() / "sheet.png");
  ASSERT_TRUE(sheet.has_value());
  // At a ninth of the size each pixel covers one cell, so the thumbnail is one even grey
  // holding 4/9 of white's light (in sRGB, whose values are not linear in light), where a
  // scaler that picks pixels gives stripes of black and white.
  const double linear = 4.0 / 9.0;
  const auto level =
      static_cast<uint32_t>(std::lround(255.0 * (1.055 * std::pow(linear, 1.0 / 2.4) - 0.055)));
  const Box box = BoxOf(*sheet, level * 0x010101u);
  EXPECT_EQ(box.width(), 80);
  EXPECT_EQ(box.height(), 44);
  EXPECT_EQ(box.pixels, 80L * 44);
}

TEST(Sheet, ARecordThatCannotBeReadIsAnEmptyFrame) {
  ToolDir dir;
  std::string dat = DatFile({{"fine", GreenScreen()}, {"cut short", GreenScreen()}});
  dat.resize(dat.size() - 1000);  // the second record's payload runs past the end of the file
  dir.Write("issue/int-art.dat", dat);
  const ToolRun run = dir.Run("sheet issue -o sheet.png");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.err.find("record 2"), std::string::npos) << run.err;
  const std::optional<common::Image> sheet = common::ReadPng(dir.path() / "sheet.png");
  ASSERT_TRUE(sheet.has_value()) << "the sheet is written all the same";
  EXPECT_EQ(BoxOf(*sheet, kLightGreen).pixels, 240L * 133) << "only the readable screen shows";
}

TEST(Sheet, Errors) {
  ToolDir dir;
  dir.Write("empty/notes.txt", "no DAT files here");
  dir.Write("a.dat", DatFile({{"one", GreenScreen()}}));
  EXPECT_EQ(dir.Run("sheet empty -o s.png").status, 1);
  EXPECT_NE(dir.Run("sheet empty -o s.png").err.find("no issue here (none of misc.dat"),
            std::string::npos);
  EXPECT_EQ(dir.Run("sheet missing.dat -o s.png").status, 1);
  for (const char* args : {"sheet a.dat", "sheet a.dat -o s.png --thumb-width 8",
                           "sheet a.dat -o s.png --columns 0", "sheet a.dat -o s.png --bogus"}) {
    EXPECT_EQ(dir.Run(args).status, 2) << args;
  }
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "s.png"));
}

// A pack of two issues, each one screen in its own colour, zipped as a whole and the first
// alone: "pack.zip" (one/ and two/) and "one.zip" (its files at the top).
void WritePacks(const ToolDir& dir) {
  std::vector<uint8_t> red = GreenScreen();
  for (size_t i = 1; i < red.size(); i += 2) red[i] = 0x0C;
  dir.Write("pack/one/INT-ART.DAT", DatFile({{"green", GreenScreen()}}));
  dir.Write("pack/two/int-art.dat", DatFile({{"red", red}}));
  ASSERT_EQ(
      std::system(("cd '" + dir.path().string() +
                   "/pack' && zip -q -r ../pack.zip one two && cd one && zip -q ../../one.zip "
                   "INT-ART.DAT")
                      .c_str()),
      0);
}

TEST(Sheet, AnIssueInAnArchiveAsEmagOpensIt) {
  ToolDir dir;
  WritePacks(dir);
  constexpr uint32_t kLightRed = 0xFF5555;
  const struct {
    const char* args;
    uint32_t shown;  // the colour of the one screen on the sheet
  } cases[] = {
      {"one.zip", kLightGreen}, {"pack.zip two", kLightRed}, {"pack.zip ONE", kLightGreen}};
  for (const auto& c : cases) {
    const ToolRun run = dir.Run(std::string("sheet ") + c.args + " -o sheet.png --force");
    ASSERT_EQ(run.status, 0) << c.args << ": " << run.err;
    const std::optional<common::Image> sheet = common::ReadPng(dir.path() / "sheet.png");
    ASSERT_TRUE(sheet.has_value());
    EXPECT_EQ(BoxOf(*sheet, c.shown).pixels, 240L * 133) << c.args;
    EXPECT_EQ(BoxOf(*sheet, c.shown == kLightRed ? kLightGreen : kLightRed).pixels, 0) << c.args;
  }

  ToolRun run = dir.Run("sheet pack.zip -o other.png");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("pack.zip holds 2 issues: one, two; name one as emag-dat sheet pack.zip "
                         "ISSUE"),
            std::string::npos)
      << run.err;
  EXPECT_EQ(dir.Run("sheet pack.zip three -o other.png").status, 1);
  EXPECT_EQ(dir.Run("sheet pack/one/INT-ART.DAT one -o other.png").status, 2)
      << "a DAT file holds no issues to name";
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "other.png"));
  run = dir.Run("sheet one.zip -o one.zip --force");
  EXPECT_EQ(run.status, 2) << "the archive read is an input, never replaced";
  EXPECT_NE(run.err.find("is also an input"), std::string::npos) << run.err;
}

TEST(Site, WritesIntoAFolderOnlyWhenNewEmptyOrForced) {
  ToolDir dir;
  dir.Write("issue/int-art.dat", DatFile({{"one", TextRows({"hello"})}}));
  EXPECT_EQ(dir.Run("site issue -o new/site").status, 0);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "new/site/items/int-art-1.html"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "new/site/issue/int-art.dat"));

  std::filesystem::create_directories(dir.path() / "empty");
  EXPECT_EQ(dir.Run("site issue -o empty").status, 0);

  dir.Write("full/keep.txt", "mine");
  EXPECT_EQ(dir.Run("site issue -o full").status, 2);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "full/index.html"));
  EXPECT_EQ(dir.Run("site issue -o full --force").status, 0);
  EXPECT_EQ(dir.Read("full/keep.txt"), "mine") << "nothing of the folder is removed";
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "full/index.html"));

  dir.Write("file", "x");
  EXPECT_EQ(dir.Run("site issue -o file --force").status, 2);
  EXPECT_EQ(dir.Run("site issue -o -").status, 2);
}

TEST(Site, TheReaderLink) {
  ToolDir dir;
  dir.Write("issue/int-art.dat", DatFile({{"one", TextRows({"hello"})}}));
  // Without a reader in the site or named, no page links to one.
  ASSERT_EQ(dir.Run("site issue -o plain").status, 0);
  EXPECT_EQ(dir.Read("plain/index.html").find("?issue="), std::string::npos);
  EXPECT_EQ(dir.Read("plain/items/int-art-1.html").find("?issue="), std::string::npos);
  EXPECT_EQ(dir.Run("site issue -o plain2 --issue-url issue/").status, 2);

  dir.Write("built/index.html", "<!DOCTYPE html><title>reader</title>");
  ASSERT_EQ(dir.Run("site issue -o a --with-reader built").status, 0);
  EXPECT_NE(dir.Read("a/index.html").find("href=\"reader/index.html?issue=../issue/\""),
            std::string::npos);
  EXPECT_NE(
      dir.Read("a/items/int-art-1.html").find("href=\"../reader/index.html?issue=../issue/&amp;item=1/1\""),
      std::string::npos);
  EXPECT_EQ(dir.Read("a/reader/index.html"), "<!DOCTYPE html><title>reader</title>");

  ASSERT_EQ(dir.Run("site issue -o b --reader emag.html").status, 0);
  EXPECT_NE(dir.Read("b/items/int-art-1.html").find("href=\"../emag.html?issue=issue/&amp;item=1/1\""),
            std::string::npos);

  EXPECT_EQ(dir.Run("site issue -o c --reader https://example.org/emag/").status, 2)
      << "a reader outside the site cannot find the issue by a relative path";
  EXPECT_EQ(dir.Run("site issue -o c --reader ../index.html").status, 2);
  ASSERT_EQ(dir.Run("site issue -o d --reader 'https://example.org/emag/?lang=en' "
                    "--issue-url 'https://example.org/issues/my issue/'")
                .status,
            0);
  EXPECT_NE(dir.Read("d/items/int-art-1.html")
                .find("href=\"https://example.org/emag/?lang=en&amp;issue="
                      "https://example.org/issues/my%20issue/&amp;item=1/1\""),
            std::string::npos)
      << dir.Read("d/items/int-art-1.html");

  ASSERT_EQ(dir.Run("site issue -o e --no-reader").status, 0);
  EXPECT_EQ(dir.Read("e/index.html").find("?issue="), std::string::npos);
  EXPECT_EQ(dir.Run("site issue -o f --with-reader nowhere").status, 1);
}

TEST(Site, OfAnIssueInAnArchive) {
  ToolDir dir;
  // The second issue has a frame of its own, with a header picture of 80 by 5 cells.
  dir.Write("pack/two/Frame.INI", "menu1 = Stories\nheader = Top.bin\n");
  dir.Write("pack/two/Top.bin", std::string(80 * 5 * 2, '\x07'));
  WritePacks(dir);
  const ToolRun run = dir.Run("site pack.zip two -o site");
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(dir.Read("site/issue/int-art.dat"), dir.Read("pack/two/int-art.dat"))
      << "the issue's files are copied out of the archive as they are";
  EXPECT_EQ(dir.Read("site/issue/frame.ini"), dir.Read("pack/two/Frame.INI"));
  EXPECT_EQ(dir.Read("site/issue/Top.bin"), dir.Read("pack/two/Top.bin"));
  EXPECT_NE(dir.Read("site/index.html").find("<h1>two</h1>"), std::string::npos);
  EXPECT_NE(dir.Read("site/items/int-art-1.html").find("red"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "site/pictures/int-art-1.png"));
  EXPECT_EQ(dir.Run("site pack.zip -o other").status, 1);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "other"));
}

TEST(Site, AHeaderThatLinksOutOfTheIssuesFolderIsNeitherReadNorCopied) {
  ToolDir dir;
  dir.Write("issue/int-art.dat", DatFile({{"green", GreenScreen()}}));
  dir.Write("issue/frame.ini", "header = secret.bin\n");
  dir.Write("private/secret.bin", std::string(80 * 5 * 2, '\x07'));
  std::filesystem::create_symlink("../private/secret.bin", dir.path() / "issue/secret.bin");
  const ToolRun site = dir.Run("site issue -o site");
  ASSERT_EQ(site.status, 0) << site.err;
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "site/issue/frame.ini"));
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "site/issue/secret.bin"));
  const ToolRun check = dir.Run("check issue");
  EXPECT_NE(check.out.find("secret.bin: a symbolic link out of the issue's folder; not read"),
            std::string::npos)
      << check.out;
  // A link that stays in the folder is the file it names.
  std::filesystem::remove(dir.path() / "issue/secret.bin");
  dir.Write("issue/top.bin", std::string(80 * 5 * 2, '\x07'));
  std::filesystem::create_symlink("top.bin", dir.path() / "issue/secret.bin");
  EXPECT_EQ(dir.Run("site issue -o inside").status, 0);
  EXPECT_EQ(dir.Read("inside/issue/secret.bin"), dir.Read("issue/top.bin"));
}

TEST(Site, ARecordThatCannotBeReadGetsAPageSayingSo) {
  ToolDir dir;
  std::string dat = DatFile({{"fine", TextRows({"hello"})}, {"cut", TextRows({"x", "y"})}});
  dat.resize(dat.size() - 10);
  dir.Write("issue/int-art.dat", dat);
  const ToolRun run = dir.Run("site issue -o site");
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_NE(dir.Read("site/items/int-art-2.html").find("cannot be read"), std::string::npos);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "site/thumbs/int-art-2.png"));
  EXPECT_TRUE(std::filesystem::exists(dir.path() / "site/thumbs/int-art-1.png"));
}

// Every file of a site folder but the hidden ones, with its inode and bytes: a file put back
// in place has a new inode, one left alone keeps its own.
std::map<std::string, std::pair<ino_t, std::string>> Snapshot(const ToolDir& dir,
                                                              const std::string& site) {
  std::map<std::string, std::pair<ino_t, std::string>> files;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path() / site)) {
    if (!entry.is_regular_file()) continue;
    const std::string name = std::filesystem::relative(entry.path(), dir.path()).string();
    struct stat st {};
    ::stat(entry.path().c_str(), &st);
    files[name] = {st.st_ino, dir.Read(name)};
  }
  return files;
}

bool HasHiddenFiles(const ToolDir& dir, const std::string& site) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(dir.path() / site)) {
    if (entry.path().filename().string()[0] == '.') return true;
  }
  return false;
}

TEST(Site, NothingIsWrittenUntilEveryArgumentAndFileIsChecked) {
  ToolDir dir;
  dir.Write("issue/int-art.dat", DatFile({{"one", TextRows({"hello"})}}));
  // A reader folder that is not there; the site's own copy of the issue as the input.
  EXPECT_EQ(dir.Run("site issue -o site --with-reader /nonexistent").status, 1);
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "site"));
  ASSERT_EQ(dir.Run("site issue -o site").status, 0);
  const auto before = Snapshot(dir, "site");
  const ToolRun run = dir.Run("site site/issue -o site --force");
  EXPECT_EQ(run.status, 2);
  EXPECT_NE(run.err.find("is also an input"), std::string::npos) << run.err;
  EXPECT_EQ(Snapshot(dir, "site"), before);
  // Something that is not a folder on the way to a file of the site.
  std::filesystem::remove_all(dir.path() / "site/thumbs");
  std::filesystem::create_symlink("/tmp", dir.path() / "site/thumbs");
  EXPECT_EQ(dir.Run("site issue -o site --force").status, 2);
  EXPECT_TRUE(std::filesystem::is_symlink(dir.path() / "site/thumbs"));
}

TEST(Site, ARunThatFailsLeavesTheEarlierSiteWholeAndARerunChangesOnlyWhatChanged) {
  ToolDir dir;
  dir.Write("issue/int-art.dat", DatFile({{"one", TextRows({"hello"})}}));
  ASSERT_EQ(dir.Run("site issue -o site").status, 0);
  const auto first = Snapshot(dir, "site");

  // The same issue again: every file holds what it held, and is left alone.
  ASSERT_EQ(dir.Run("site issue -o site --force").status, 0);
  EXPECT_EQ(Snapshot(dir, "site"), first);

  // A new record changes the pages, but the file system takes only 4 KB of a file, less than
  // the new pictures: the run fails, and the earlier site is as it was, with nothing left
  // beside it.
  dir.Write("issue/int-art.dat",
            DatFile({{"one", TextRows({"hello"})}, {"two", TextRows({"hello", "there"})}}));
  rlimit saved{};
  ::getrlimit(RLIMIT_FSIZE, &saved);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 4096;
  ::setrlimit(RLIMIT_FSIZE, &small);
  const ToolRun failed = dir.Run("site issue -o site --force");
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(failed.status, 1);
  EXPECT_NE(failed.err.find("cannot be written: " + std::string(std::strerror(EFBIG))),
            std::string::npos)
      << failed.err;
  EXPECT_EQ(Snapshot(dir, "site"), first);
  EXPECT_FALSE(HasHiddenFiles(dir, "site"));

  // Without the limit the new site replaces what changed and keeps what did not.
  ASSERT_EQ(dir.Run("site issue -o site --force").status, 0);
  const auto second = Snapshot(dir, "site");
  EXPECT_NE(second.at("site/index.html"), first.at("site/index.html"));
  EXPECT_EQ(second.at("site/emag.css"), first.at("site/emag.css"));
  EXPECT_EQ(second.at("site/pictures/int-art-1.png"), first.at("site/pictures/int-art-1.png"));
  EXPECT_TRUE(second.count("site/pictures/int-art-2.png"));
}

}  // namespace
}  // namespace emag::dat
