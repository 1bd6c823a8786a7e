// What a headless run writes and says: its messages about outside text, and its dumps.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/e2e/harness.h"

namespace e2e {
namespace {

// The first byte of `text` a terminal would act on, other than a line break, or none.
std::string FirstControl(const std::string& text) {
  for (size_t i = 0; i < text.size(); ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if ((byte < 0x20 && byte != '\n') || byte == 0x7F) return "at " + std::to_string(i);
  }
  return "";
}

TEST(Outputs, AnArgumentOrAScriptIsShownInTheErrorNotSentToTheTerminal) {
  const struct {
    std::vector<std::string> arguments;
    const char* shown;
  } kCases[] = {
      {{"--headless", "--script", "/bin/ls"}, "bad script word \\x7fELF"},
      {{"--\x1b]2;TITLE\x07"}, "unknown option --\\x1b]2;TITLE\\x07"},
      {{"--headless", "--keys", "wait:1", "is\x9bsue"}, "is\xEF\xBF\xBDsue"},
  };
  for (const auto& c : kCases) {
    const RunResult run = RunEmag(c.arguments);
    EXPECT_NE(run.status, 0) << run.err;
    EXPECT_NE(run.err.find(c.shown), std::string::npos) << run.err;
    EXPECT_EQ(FirstControl(run.err), "") << run.err;
  }
}

TEST(Outputs, ADumpsNameIsShownInTheErrorNotSentToTheTerminal) {
  TempDir dir;
  WriteDat(dir / "intrface.dat", {{"screen 1", ScreenPayload(24, 'A', 0x1E)}});
  for (const std::string word : {"shot:", "record:"}) {
    // A folder in the way, named to retitle the terminal.
    const std::string name = "\x1b]2;TITLE\x07" + std::string(word == "shot:" ? ".png" : ".gif");
    std::filesystem::create_directory(dir / name);
    const RunResult run = RunEmag(HeadlessArguments(dir, "wait:1 " + word + name + " wait:5"));
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_NE(run.err.find("\\x1b]2;TITLE\\x07."), std::string::npos) << run.err;
    EXPECT_EQ(FirstControl(run.err), "") << run.err;
  }
}

TEST(Outputs, ADumpThatCannotBeWrittenWholeLeavesTheEarlierFile) {
  // The file system takes 1 KB of a file, less than a shot of the menu screen: the earlier shot
  // stays whole, nothing half written is left, and the run ends saying why.
  TempDir dir;
  WriteDat(dir / "intrface.dat", {{"screen 1", ScreenPayload(24, 'A', 0x1E)}});
  WriteBytes(dir / "menu.png", {'o', 'l', 'd'});
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 1024;
  setrlimit(RLIMIT_FSIZE, &small);
  const RunResult run = RunInProcess(HeadlessArguments(dir, "wait:5 shot:menu.png wait:end"));
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(run.status, 1) << run.err;
  EXPECT_NE(
      run.err.find("cannot write " + (dir / "menu.png").string() + ": " + std::strerror(EFBIG)),
      std::string::npos)
      << run.err;
  EXPECT_EQ(ReadBytes(dir / "menu.png"), (std::vector<uint8_t>{'o', 'l', 'd'}));
  size_t entries = 0;
  for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
    ++entries;
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  }
  EXPECT_EQ(entries, 2u);
}

}  // namespace
}  // namespace e2e
