// The emag-dat program as a whole: exit statuses, messages, and the files it writes.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "src/data/dat_format.h"
#include "src/pc/png_file.h"
#include "tools/emag-dat/ansi.h"
#include "tools/emag-dat/art.h"

namespace emag::dat {
namespace {

namespace fs = std::filesystem;

struct Outcome {
  int status;
  std::string output;  // stdout and stderr together
};

class EmagDat : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() /
           ("emag-dat-test-" + std::string(::testing::UnitTest::GetInstance()
                                                ->current_test_info()
                                                ->name()));
    fs::remove_all(dir_);
    fs::create_directories(dir_);
  }
  void TearDown() override { fs::remove_all(dir_); }

  Outcome Call(const std::string& args) {
    const std::string command = "cd '" + dir_.string() + "' && '" EMAG_DAT_PATH "' " + args +
                                " 2>&1";
    Outcome run{-1, ""};
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0) run.output.append(buffer.data(), n);
    const int status = ::pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
  }

  void Write(const std::string& name, const std::string& bytes) {
    std::ofstream(dir_ / name, std::ios::binary) << bytes;
  }
  std::string Read(const std::string& name) {
    std::ifstream in(dir_ / name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  fs::path dir_;
};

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

  Write("a_very_long_file_name_here.ans", "A");
  run = Call("build out.dat a_very_long_file_name_here.ans");
  EXPECT_EQ(run.status, 1) << "a title from the file name is checked too";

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
  std::optional<pc::Image> image = pc::ReadPng(dir_ / "a.png");
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 720);
  EXPECT_EQ(image->height, 3 * 16) << "as tall as the picture";
  EXPECT_EQ(image->pixels[8 * 720 + 4], 0xFFFFFFu) << "the block's white";
  EXPECT_EQ(image->pixels[8 * 720 + 8], 0xFFFFFFu) << "C0h-DFh repeat their 8th column";
  EXPECT_EQ(image->pixels[8 * 720 + 9 + 8], 0x00AA00u) << "other characters' 9th is background";

  ASSERT_EQ(Call("render a.ans -o b.png --cell 8 --blink-phase off").status, 0);
  image = pc::ReadPng(dir_ / "b.png");
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->width, 640);
  for (int x = 8; x < 16; ++x) {
    for (int y = 0; y < 16; ++y) {
      ASSERT_EQ(image->pixels[static_cast<size_t>(y * 640 + x)], 0x00AA00u)
          << "the off phase draws only the background";
    }
  }

  ASSERT_EQ(Call("render a.ans -o c.png --ice").status, 0);
  image = pc::ReadPng(dir_ / "c.png");
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->pixels[0 * 720 + 9 + 0], 0x55FF55u) << "bit 7 is a bright green background";

  Write("font.bin", std::string(4095, '\xff'));
  EXPECT_EQ(Call("render a.ans -o d.png --font font.bin").status, 1);
  Write("font.bin", std::string(4096, '\xff'));
  ASSERT_EQ(Call("render a.ans -o d.png --font font.bin").status, 0);
  image = pc::ReadPng(dir_ / "d.png");
  ASSERT_TRUE(image.has_value());
  EXPECT_EQ(image->pixels[2 * 16 * 720 + 3], 0xFF5555u)
      << "every glyph of the font is solid: the B shows all in its bright red";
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
