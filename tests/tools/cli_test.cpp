// The emag-dat program as a whole: exit statuses, messages, and the files it writes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "src/art/ansi.h"
#include "src/art/art.h"
#include "src/art/sauce.h"
#include "src/common/png/png_file.h"
#include "src/data/dat_format.h"
#include "src/pc/vga_font.h"
#include "src/screen/screen_font.h"
#include "tests/tools/emag_dat_fixture.h"

namespace emag::dat {
namespace {

namespace fs = std::filesystem;

TEST_F(EmagDat, UsageErrorsExitWithTwo) {
  Write("a.ans", "A");
  for (const char* args : {"", "frobnicate", "list", "list a.dat b.dat", "list --bogus a.dat",
                           "extract x.dat 0 -o out.bin", "extract x.dat 1", "render a.ans",
                           "render a.ans -o a.png --cell 7", "help nothing"}) {
    EXPECT_EQ(Call(args).status, 2) << args;
  }
}

TEST_F(EmagDat, HelpForEachCommand) {
  for (const char* name :
       {"list", "check", "build", "extract", "render", "crunch", "uncrunch", "sauce"}) {
    const Outcome run = Call(std::string("help ") + name);
    EXPECT_EQ(run.status, 0) << name;
    EXPECT_EQ(run.output.rfind(std::string("usage: emag-dat ") + name, 0), 0u) << run.output;
  }
  EXPECT_EQ(Call("help").status, 0);
}

TEST_F(EmagDat, HelpAndVersionFlagsAsEveryToolHasThem) {
  for (const char* args : {"-h", "--help"}) {
    const Outcome run = Call(args, "2>/dev/null");
    EXPECT_EQ(run.status, 0) << args;
    EXPECT_EQ(run.output.rfind("usage: emag-dat COMMAND", 0), 0u) << run.output;
  }
  EXPECT_EQ(Call("build -h", "2>/dev/null").output.rfind("usage: emag-dat build", 0), 0u);
  const Outcome version = Call("--version", "2>/dev/null");
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.output.rfind("emag-dat ", 0), 0u) << version.output;
  EXPECT_EQ(std::count(version.output.begin(), version.output.end(), '\n'), 1);
  EXPECT_EQ(Call("--version extra").status, 2);
}

TEST_F(EmagDat, BuildThenListAndExtract) {
  Write("logo.ans", "\x1b[1;31mHi\r\n");
  Write("story.txt", "Once upon a time\n");
  Write("screen.bin", std::string(320, '\x1f'));
  Write("items.list", "# the menu\nNamed=story.txt\n\nscreen.bin\n");
  ASSERT_EQ(Call("build out.dat logo.ans --from items.list").status, 0);

  const Outcome list = Call("list out.dat --json");
  EXPECT_EQ(list.status, 0);
  EXPECT_NE(list.output.find("\"title\": \"logo\""), std::string::npos) << list.output;
  EXPECT_NE(list.output.find("\"title\": \"Named\""), std::string::npos);
  EXPECT_NE(list.output.find("\"title\": \"screen\", \"title_length\": 6, \"length\": 320"),
            std::string::npos);

  ASSERT_EQ(Call("extract out.dat 3 -o raw.bin").status, 0);
  EXPECT_EQ(Read("raw.bin"), std::string(320, '\x1f'));

  ASSERT_EQ(Call("extract out.dat 1 -o again.ans").status, 0);
  const std::string ans = Read("again.ans");
  Art art;
  ArtError error;
  ASSERT_TRUE(ParseAnsi(reinterpret_cast<const uint8_t*>(ans.data()), ans.size(), {}, art, error));
  EXPECT_EQ(art.cells[0], 'H');
  EXPECT_EQ(art.cells[1], 0x0C);
  EXPECT_NE(Call("sauce again.ans").output.find("logo"), std::string::npos)
      << "the record's title is the SAUCE title";

  EXPECT_EQ(Call("extract out.dat 4 -o none.bin").status, 1);
}

TEST_F(EmagDat, BuildRefusesLongTitlesAndProtectsFiles) {
  Write("a.ans", "A");
  Outcome run = Call("build out.dat 'twenty characters!!!=a.ans'");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("twenty characters!!!"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(dir_ / "out.dat"));

  EXPECT_EQ(run.output.find("give one with TITLE=PATH"), std::string::npos)
      << "the title was given: " << run.output;
  EXPECT_NE(run.output.find("shorten it"), std::string::npos) << run.output;

  Write("a_very_long_file_name_here.ans", "A");
  run = Call("build out.dat a_very_long_file_name_here.ans");
  EXPECT_EQ(run.status, 1) << "a title from the file name is checked too";
  EXPECT_NE(run.output.find("file's name; give one with TITLE=PATH"), std::string::npos)
      << run.output;

  ASSERT_EQ(Call("build out.dat a.ans").status, 0);
  const std::string first = Read("out.dat");
  EXPECT_EQ(Call("build out.dat 'B=a.ans'").status, 2) << "no --force";
  EXPECT_EQ(Read("out.dat"), first);
  EXPECT_EQ(Call("build out.dat 'B=a.ans' --force").status, 0);
  EXPECT_NE(Read("out.dat"), first);
  EXPECT_EQ(Call("build a.ans a.ans --force").status, 2) << "the output is an input";
  EXPECT_EQ(Read("a.ans"), "A");

  size_t files = 0;
  for (const auto& e : fs::directory_iterator(dir_)) files += e.is_regular_file();
  EXPECT_EQ(files, 3u) << "no temporary file is left behind";
}

TEST_F(EmagDat, InputProblemsNameFileLineAndColumn) {
  Write("wide.txt", "short\n" + std::string(90, 'x') + "\n");
  Outcome run = Call("build out.dat wide.txt");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("wide.txt:2:81:"), std::string::npos) << run.output;

  Write("art.xyz", "");
  EXPECT_EQ(Call("build out.dat art.xyz").status, 1);
  EXPECT_EQ(Call("list missing.dat").status, 1);
}

TEST_F(EmagDat, CheckTellsErrorsFromWarnings) {
  const auto record = [](const std::string& title, size_t length) {
    const std::vector<uint8_t> r = data::EncodeDatRecord(title, std::vector<uint8_t>(length, 7));
    return std::string(r.begin(), r.end());
  };
  Write("about.dat", record("a title of eighteen", 160));
  Outcome run = Call("check about.dat");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("about.dat: record 1: warning: "), std::string::npos) << run.output;

  Write("top20.dat", record("x", 160) + "junk");
  run = Call("check top20.dat about.dat");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("top20.dat: error: "), std::string::npos) << run.output;

  fs::create_directories(dir_ / "issue");
  Write("issue/misc.dat", record("intro", 4000) + record("exit", 4000));
  run = Call("check issue");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("intrface.dat: warning: missing"), std::string::npos) << run.output;
}

TEST_F(EmagDat, RenderDrawsTheReadersScreen) {
  // Row 1: a white full block on blue, then a blinking cell.
  Write("a.ans", "\x1b[1;37;44m\xDB\x1b[5;31;42mA\r\n\r\nB");
  ASSERT_EQ(Call("render a.ans -o a.png").status, 0);
  std::optional<common::Image> image = common::ReadPng(dir_ / "a.png");
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 720);
  EXPECT_EQ(image->height, 3 * 16) << "as tall as the picture";
  EXPECT_EQ(image->pixels[8 * 720 + 4], 0xFFFFFFu) << "the block's white";
  EXPECT_EQ(image->pixels[8 * 720 + 8], 0xFFFFFFu) << "C0h-DFh repeat their 8th column";
  EXPECT_EQ(image->pixels[8 * 720 + 9 + 8], 0x00AA00u) << "other characters' 9th is background";

  ASSERT_EQ(Call("render a.ans -o b.png --cell 8 --blink-phase off").status, 0);
  image = common::ReadPng(dir_ / "b.png");
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 640);
  for (int x = 8; x < 16; ++x) {
    for (int y = 0; y < 16; ++y) {
      ASSERT_EQ(image->pixels[static_cast<size_t>(y * 640 + x)], 0x00AA00u)
          << "the off phase draws only the background";
    }
  }

  ASSERT_EQ(Call("render a.ans -o c.png --ice").status, 0);
  image = common::ReadPng(dir_ / "c.png");
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->pixels[0 * 720 + 9 + 0], 0x55FF55u) << "bit 7 is a bright green background";

  Write("font.bin", std::string(4095, '\xff'));
  EXPECT_EQ(Call("render a.ans -o d.png --font font.bin").status, 1);
  Write("font.bin", std::string(4096, '\xff'));
  ASSERT_EQ(Call("render a.ans -o d.png --font font.bin").status, 0);
  image = common::ReadPng(dir_ / "d.png");
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->pixels[2 * 16 * 720 + 3], 0xFF5555u)
      << "every glyph of the font is solid: the B shows all in its bright red";
}

TEST_F(EmagDat, RenderInTheMonitorsShapeRepeatsLines) {
  // 25 rows, each line of its own colour pattern: the 4:3 picture shows every line of the
  // square one, in order, each once or twice, and is 4:3.
  std::string art;
  for (int row = 0; row < 25; ++row) {
    art += "\x1b[" + std::to_string(30 + row % 8) + ";" + std::to_string(40 + (row / 8) % 8) +
           "m\xDF\xDC" + std::string(77, 'x') + (row < 24 ? "\r\n" : "");
  }
  Write("a.ans", art);
  const struct {
    const char* options;
    int width, height;
  } kCases[] = {{"", 720, 540}, {"--cell 8", 640, 480}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.options);
    ASSERT_EQ(Call(std::string("render a.ans -o square.png --force ") + c.options).status, 0);
    ASSERT_EQ(
        Call(std::string("render a.ans -o shaped.png --aspect 4:3 --force ") + c.options).status,
        0);
    const std::optional<common::Image> square = common::ReadPng(dir_ / "square.png");
    const std::optional<common::Image> shaped = common::ReadPng(dir_ / "shaped.png");
    ASSERT_TRUE(square && shaped);
    ASSERT_EQ(square->height, 400);
    EXPECT_EQ(shaped->width, c.width);
    ASSERT_EQ(shaped->height, c.height);
    const auto line = [](const common::Image& image, int y) {
      return std::vector<uint32_t>(image.pixels.begin() + y * image.width,
                                   image.pixels.begin() + (y + 1) * image.width);
    };
    int shown = 0;
    for (int y = 0; y < shaped->height; ++y) {
      const int source = y * 400 / shaped->height;
      ASSERT_EQ(line(*shaped, y), line(*square, source)) << "line " << y;
      if (y == 0 || y * 400 / shaped->height != (y - 1) * 400 / shaped->height) ++shown;
    }
    EXPECT_EQ(shown, 400) << "every line of the square picture is shown";
  }
  EXPECT_EQ(Call("render a.ans -o bad.png --aspect 16:9").status, 2);
  EXPECT_EQ(Call("sheet a.ans -o bad.png --aspect square").status, 2);
}

// The first character whose glyph differs between the VGA font and the program's own.
int GlyphThatDiffers() {
  for (int ch = 'A'; ch < 256; ++ch) {
    const auto at = static_cast<size_t>(ch) * 16;
    if (!std::equal(pc::kVgaFont8x16.begin() + static_cast<long>(at),
                    pc::kVgaFont8x16.begin() + static_cast<long>(at + 16),
                    emag::screen::ScreenFont.begin() + static_cast<long>(at))) {
      return ch;
    }
  }
  return -1;
}

// Whether the cell at (0, 0) of `image`, 9 dots wide, shows `glyph` in `fg` on `bg`.
bool ShowsGlyph(const common::Image& image, const uint8_t* glyph, uint32_t fg, uint32_t bg) {
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool on = (glyph[y] & (0x80 >> x)) != 0;
      if (image.pixels[static_cast<size_t>(y * image.width + x)] != (on ? fg : bg)) return false;
    }
  }
  return true;
}

TEST_F(EmagDat, RenderOfARecordDrawsItAsTheReaderShowsIt) {
  const int ch = GlyphThatDiffers();
  ASSERT_GE(ch, 0);
  // One row: the character in white on a blink-bit red background (C4h + white = CFh).
  std::string row;
  for (int x = 0; x < 80; ++x) row += std::string{static_cast<char>(ch), '\xcf'};
  Write("row.bin", row);
  ASSERT_EQ(Call("build intrface.dat one=row.bin two=row.bin").status, 0);
  ASSERT_EQ(Call("build int-art.dat one=row.bin").status, 0);
  const uint8_t* vga = pc::kVgaFont8x16.data() + ch * 16;
  const uint8_t* own = emag::screen::ScreenFont.data() + ch * 16;

  struct Case {
    const char* args;
    const uint8_t* glyph;
    uint32_t background;
  };
  const Case cases[] = {
      // The menu screen: the program's font, bit 7 a bright background.
      {"render intrface.dat 2 -o out.png", own, 0xFF5555},
      {"render intrface.dat 2 -o out.png --font vga", vga, 0xFF5555},
      // The viewer: the VGA font, bit 7 blinks over the dark background.
      {"render int-art.dat 1 -o out.png", vga, 0xAA0000},
      {"render int-art.dat 1 -o out.png --font screen --ice", own, 0xFF5555},
      {"extract int-art.dat 1 -o out.img --format png", vga, 0xAA0000},
      {"extract intrface.dat 1 -o out.png", own, 0xFF5555},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args);
    fs::remove(dir_ / "out.png");
    fs::remove(dir_ / "out.img");
    const Outcome run = Call(c.args);
    ASSERT_EQ(run.status, 0) << run.output;
    const std::optional<common::Image> image =
        common::ReadPng(dir_ / (fs::exists(dir_ / "out.img") ? "out.img" : "out.png"));
    ASSERT_TRUE(image.has_value());
    EXPECT_EQ(image->width, 720);
    EXPECT_EQ(image->height, 16);
    EXPECT_TRUE(ShowsGlyph(*image, c.glyph, 0xFFFFFF, c.background));
  }
}

TEST_F(EmagDat, RenderReadsEveryKindOfArt) {
  // Two rows in each form: raw cells, plain XBin, text.
  std::string cells;
  for (int i = 0; i < 160; ++i) cells += std::string{'x', '\x1e'};
  Write("a.bin", cells);
  std::string xbin =
      std::string("XBIN\x1a", 5) + std::string{'\x50', '\x00', '\x02', '\x00', '\x10', '\x00'};
  Write("a.xb", xbin + cells);
  Write("a.txt", "one\ntwo\n");
  for (const char* name : {"a.bin", "a.xb", "a.txt"}) {
    const Outcome run = Call(std::string("render ") + name + " -o " + name + ".png");
    ASSERT_EQ(run.status, 0) << name << ": " << run.output;
    const std::optional<common::Image> image = common::ReadPng(dir_ / (std::string(name) + ".png"));
    ASSERT_TRUE(image.has_value()) << name;
    EXPECT_EQ(image->height, 32) << name;
  }
}

TEST_F(EmagDat, TitlesFromSauceAndTheirLimit) {
  const auto with_title = [](const std::string& title) {
    Sauce s;
    s.title = title;
    s.data_type = kSauceDataTypeCharacter;
    s.file_type = kSauceFileTypeAnsi;
    s.tinfo[0] = 80;
    const std::vector<uint8_t> tail = EncodeSauce(s);
    std::string file = "A";
    return file.append(tail.begin(), tail.end());
  };
  Write("short.ans", with_title("harbour lamp"));
  Write("long.ans", with_title("a title far too long for a menu"));
  ASSERT_EQ(Call("build out.dat short.ans").status, 0);
  EXPECT_NE(Call("list out.dat").output.find("harbour lamp"), std::string::npos);
  const Outcome run = Call("build long.dat long.ans");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("\"a title far too long for a menu\""), std::string::npos)
      << run.output;
  EXPECT_EQ(Call("build long.dat 'lamp=long.ans'").status, 0) << "a given title wins";

  EXPECT_NE(Call("sauce short.ans").output.find("harbour lamp"), std::string::npos);
  Write("plain.ans", "no record here");
  const Outcome none = Call("sauce plain.ans");
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.output, "no SAUCE record\n");
}

TEST_F(EmagDat, ProblemsInAListFileNameItsLineAndRecordsNameTheirNumber) {
  Write("a.ans", "A");
  Write("items.list", "# the menu\na.ans\nmissing.ans\n");
  Outcome run = Call("build out.dat --from items.list");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("items.list:3: "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("missing.ans"), std::string::npos) << run.output;
  EXPECT_FALSE(fs::exists(dir_ / "out.dat"));

  // A record whose length runs past the end of the file.
  std::vector<uint8_t> file = data::EncodeDatRecord("cut", std::vector<uint8_t>(320, 7));
  file.resize(200);
  Write("cut.dat", std::string(file.begin(), file.end()));
  run = Call("extract cut.dat 1 -o cut.bin");
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.output.find("cut.dat: record 1: "), std::string::npos) << run.output;
}

TEST_F(EmagDat, ListFilesTrimSpacesAroundTheirFieldsAndSkipBlankAndCommentLines) {
  Write("story.txt", "Once\n");
  Write("screen.bin", std::string(160, '\x1f'));
  Write("items.list",
        "  # the menu, indented\n\n   \t\r\nNamed story  =  story.txt  \r\n\tscreen.bin\n"
        "# the end\n");
  const Outcome build = Call("build out.dat --from items.list");
  ASSERT_EQ(build.status, 0) << build.output;
  const Outcome list = Call("list out.dat --json");
  EXPECT_NE(list.output.find("\"title\": \"Named story\", \"title_length\": 11"), std::string::npos)
      << list.output;
  EXPECT_NE(list.output.find("\"title\": \"screen\", \"title_length\": 6, \"length\": 160"),
            std::string::npos)
      << list.output;
}

TEST_F(EmagDat, TextInputWarnsWhereACharacterIsLostAndWrapsOnRequest) {
  Write("snow.txt", "\xE2\x80\x9Clet it\xE2\x80\x9D\nsnow \xE2\x98\x83\n");
  Outcome run = Call("build out.dat snow.txt");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("snow.txt:2:6: warning: U+2603"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("1:1"), std::string::npos) << "the quotes have a form: " << run.output;

  Write("prose.txt", std::string(60, 'a') + " " + std::string(30, 'b') + "\n");
  EXPECT_EQ(Call("build long.dat prose.txt").status, 1);
  run = Call("build long.dat prose.txt --wrap");
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_NE(Call("list long.dat --json").output.find("\"length\": 320"), std::string::npos)
      << "two rows";
  EXPECT_EQ(Call("build long.dat prose.txt --wrap --crop --force").status, 2);
  EXPECT_EQ(Call("render prose.txt --wrap -o prose.png").status, 0);
}

TEST_F(EmagDat, BuildWarnsOfIceArtWhereTheReaderBlinks) {
  Write("bright.ans", "\x1b[5;41mX");  // with iCE colours, "blink" is a bright background
  for (const char* out : {"int-art.dat", "misc.dat", "intrface.dat", "other.dat"}) {
    const Outcome run = Call(std::string("build ") + out + " bright.ans --ice", "2>&1 >/dev/null");
    EXPECT_EQ(run.status, 0) << out;
    const bool blinks = std::string(out) == "int-art.dat" || std::string(out) == "misc.dat";
    EXPECT_EQ(run.output.find("warning: drawn with iCE colours") != std::string::npos, blinks)
        << out << ": " << run.output;
  }
  EXPECT_EQ(Call("build about.dat bright.ans", "2>&1 >/dev/null").output, "")
      << "without iCE the same art blinks on purpose";
}

TEST_F(EmagDat, RenderSaysWhatOfAnXBinItLeavesOut) {
  std::string cells;
  for (int i = 0; i < 160; ++i) cells += std::string{'x', '\x1e'};
  // An XBin 80 columns by 1 row with its own palette (flags bit 0): 48 bytes after the header.
  const std::string header =
      std::string("XBIN\x1a", 5) + std::string{'\x50', '\x00', '\x01', '\x00', '\x10', '\x01'};
  Write("pal.xb", header + std::string(48, '\x20') + cells.substr(0, 160));
  const Outcome run = Call("render pal.xb -o pal.png", "2>&1 >/dev/null");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("pal.xb: note: the embedded palette is not used"), std::string::npos)
      << run.output;
}

TEST_F(EmagDat, SauceFieldsByName) {
  const struct {
    uint8_t data_type, file_type, flags;
    std::vector<std::string> shown;
  } kCases[] = {
      {1,
       1,
       0x0D,
       {"1 (character)", "1 (ANSi)",
        "0Dh (iCE colours, 9-dot letter spacing, "
        "stretched (legacy display))",
        "width        80 columns"}},
      {1,
       0,
       0x00,
       {"0 (ASCII)", "00h (blinking, letter spacing not given, aspect ratio not given)"}},
      {5,
       40,
       0x02,
       {"5 (binary text)", "40 (binary text 80 columns wide)", "8-dot letter spacing"}},
      {6, 0, 0x00, {"6 (XBin)", "0 (none)"}},
      {2, 10, 0x00, {"2 (bitmap)", "10 (PNG)"}},
      {1, 99, 0x00, {"99 (unknown)"}},
  };
  for (const auto& c : kCases) {
    Sauce sauce;
    sauce.title = "t";
    sauce.data_type = c.data_type;
    sauce.file_type = c.file_type;
    sauce.flags = c.flags;
    sauce.tinfo[0] = 80;
    const std::vector<uint8_t> tail = EncodeSauce(sauce);
    Write("a.ans", "A" + std::string(tail.begin(), tail.end()));
    const Outcome run = Call("sauce a.ans");
    EXPECT_EQ(run.status, 0);
    for (const std::string& shown : c.shown) {
      EXPECT_NE(run.output.find(shown), std::string::npos) << shown << " in\n" << run.output;
    }
  }
}

TEST_F(EmagDat, CrunchAndUncrunch) {
  std::string cells;
  for (int i = 0; i < 3 * 80; ++i) cells += std::string{i < 100 ? ' ' : 'x', '\x1e'};
  Write("s.bin", cells);
  ASSERT_EQ(Call("crunch s.bin -o s.crunch").status, 0);
  EXPECT_LT(Read("s.crunch").size(), cells.size());
  ASSERT_EQ(Call("uncrunch s.crunch -o back.bin").status, 0);
  EXPECT_EQ(Read("back.bin"), cells);
  EXPECT_EQ(Call("uncrunch s.crunch -o back.bin").status, 2);
}

}  // namespace
}  // namespace emag::dat
