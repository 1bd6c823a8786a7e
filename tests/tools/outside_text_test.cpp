// Names and values from outside, in emag-dat's output: whatever bytes a folder's name or a
// frame file's value holds, nothing of it reaches the terminal as a control.
#include <filesystem>
#include <string>
#include <vector>

#include "src/data/dat_format.h"
#include "tests/support/ci.h"
#include "tests/tools/emag_dat_fixture.h"

namespace emag::dat {
namespace {

namespace fs = std::filesystem;

// A title change and a clipboard write, as a hostile folder name and a frame file's value.
const std::string kTitleChange = "a\x1b]2;TITLE\x07";
const std::string kClipboard = "\x1b]52;c;SGVsbG8=\x07";

std::string Record(const std::string& title, const std::string& text) {
  std::vector<uint8_t> cells;
  for (size_t x = 0; x < 80; ++x) {
    cells.push_back(x < text.size() ? static_cast<uint8_t>(text[x]) : uint8_t{' '});
    cells.push_back(0x07);
  }
  const std::vector<uint8_t> r = data::EncodeDatRecord(title, cells);
  return {r.begin(), r.end()};
}

// The first control character in `output` other than a line break, or none.
std::string FirstControl(const std::string& output) {
  for (size_t i = 0; i < output.size(); ++i) {
    const auto byte = static_cast<unsigned char>(output[i]);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return "at " + std::to_string(i);
  }
  return "";
}

class OutsideText : public EmagDat {
 protected:
  void WriteIssue(const std::string& folder, const std::string& title) {
    fs::create_directories(dir_ / folder);
    Write(folder + "/misc.dat", Record("intro", "hello") + Record("exit", "bye"));
    Write(folder + "/int-art.dat", Record(title, "a story of \xDB\xB1 blocks"));
  }
};

TEST_F(OutsideText, AFoldersNameIsShownNotObeyed) {
  // A pack of two issues, the pack's and one issue's name hostile, the title too.
  WriteIssue(kTitleChange + "/one", "story\x1b[2J");
  WriteIssue(kTitleChange +
                 "/t\x9b"
                 "2Jwo",
             "other");
  const std::string shown = "a\\x1b]2;TITLE\\x07";
  const struct {
    std::string args;
    std::string expected;
  } kCases[] = {
      {"list '" + kTitleChange + "/one/int-art.dat'", shown + "/one/int-art.dat: 1 record"},
      {"list --json '" + kTitleChange + "/one/int-art.dat'",
       "\"file\": \"a\\u001b]2;TITLE\\u0007/one/int-art.dat\""},
      {"check '" + kTitleChange + "'", shown + ": error: " + shown + " holds 2 issues"},
      {"check '" + kTitleChange + "'",
       "t\xEF\xBF\xBD"
       "2Jwo"},
      {"check '" + kTitleChange + "/one'", shown + "/one/about.dat: warning: missing"},
      {"grep story '" + kTitleChange + "'", shown + "/one/int-art.dat:1:1: a story of"},
      {"grep -l story '" + kTitleChange + "'", shown + "/one/int-art.dat\n"},
      {"grep -c story '" + kTitleChange + "'", shown + "/one/int-art.dat:1\n"},
      {"grep '(' '" + kTitleChange + "'", "emag-dat grep: "},
      {"list '" + kTitleChange + "/none.dat'", "emag-dat list: " + shown + "/none.dat"},
      {"'no\x1b[31mcommand'", "\"no\\x1b[31mcommand\" is not a command"},
  };
  for (const auto& c : kCases) {
    const Outcome run = Call(c.args);
    EXPECT_NE(run.output.find(c.expected), std::string::npos) << c.args << "\n" << run.output;
    EXPECT_EQ(FirstControl(run.output), "") << c.args << "\n" << run.output;
  }
}

TEST_F(OutsideText, GrepsHeadingsHoldOnlyItsOwnEscapes) {
  // On a terminal each record's title comes before its matches, in bold: the title and the
  // file's name inside it are shown, only the bold and its end are sequences.
  WriteIssue(kTitleChange, "story\x1b[2J");
  const Outcome run =
      Shell("script -qec \"'" EMAG_DAT_PATH "' grep story '" + kTitleChange + "'\" /dev/null");
  if (run.output.find("-- ") == std::string::npos) EMAG_SKIP_UNLESS_CI("no pseudo-terminal");
  std::string rest = run.output;
  for (const std::string own : {"\x1b[1m", "\x1b[0m"}) {
    ASSERT_NE(rest.find(own), std::string::npos) << run.output;
    rest.erase(rest.find(own), own.size());
  }
  for (char& c : rest) {
    if (c == '\r') c = '\n';  // the terminal's line ends
  }
  EXPECT_EQ(FirstControl(rest), "") << run.output;
  EXPECT_NE(rest.find("-- story\xE2\x86\x90[2J (a\\x1b]2;TITLE\\x07/int-art.dat, record 1) --"),
            std::string::npos)
      << run.output;
}

TEST_F(OutsideText, AFrameFilesKeysAndValuesAreShownNotObeyed) {
  WriteIssue("issue", "story");
  Write("issue/frame.ini", "title = " + kClipboard + "\n" + kClipboard + " = 1\n");
  const Outcome run = Call("check issue");
  EXPECT_EQ(run.status, 1) << run.output;
  EXPECT_NE(run.output.find("issue/frame.ini:1: error: title "), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("issue/frame.ini:2: error: unknown key \"\\x1b]52;c;"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(FirstControl(run.output), "") << run.output;
}

}  // namespace
}  // namespace emag::dat
