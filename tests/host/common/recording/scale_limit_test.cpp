// The largest scale each format records at, and the one line that refuses a larger one: from
// the table itself, and through whole runs, which stop before they start and write nothing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "src/driver/program.h"
#include "src/host/common/exit_status.h"
#include "src/host/common/recording/record_file.h"
#include "tests/e2e/fixtures.h"

namespace emag::testing {
namespace {

namespace fs = std::filesystem;
using host::RecordFormat;
using host::recording::ScaleRefusal;

TEST(RecordScale, EachFormatRecordsUpToItsLargestScaleAndNamesTheOthersAbove) {
  const struct {
    RecordFormat format;
    int scale;
    std::optional<std::string> refusal;
  } kCases[] = {
      {RecordFormat::kMp4, 1, std::nullopt},
      {RecordFormat::kMp4, 8, std::nullopt},
      {RecordFormat::kGif, 8, std::nullopt},
      {RecordFormat::kWebm, 1, std::nullopt},
      {RecordFormat::kWebm, 6, std::nullopt},
      {RecordFormat::kWebm, 7,
       "--record-scale 7 with .webm would take about 1.2 GB of memory; .webm records up to "
       "scale 6, .mp4 and .gif up to 8, .mkv up to 4"},
      {RecordFormat::kWebm, 8,
       "--record-scale 8 with .webm would take about 1.5 GB of memory; .webm records up to "
       "scale 6, .mp4 and .gif up to 8, .mkv up to 4"},
      {RecordFormat::kMkv, 1, std::nullopt},
      {RecordFormat::kMkv, 4, std::nullopt},
      {RecordFormat::kMkv, 5,
       "--record-scale 5 with .mkv would take about 1.3 GB of memory; .mkv records up to scale "
       "4, .mp4 and .gif up to 8, .webm up to 6"},
      {RecordFormat::kMkv, 8,
       "--record-scale 8 with .mkv would take about 2.3 GB of memory; .mkv records up to scale "
       "4, .mp4 and .gif up to 8, .webm up to 6"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string(host::RecordExtension(c.format)) + " at " + std::to_string(c.scale));
    EXPECT_EQ(ScaleRefusal(c.format, c.scale), c.refusal);
  }
}

// The words of `text`, without the punctuation that ends one ("8,", "4;").
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::istringstream in(text);
  for (std::string word; in >> word;) {
    while (!word.empty() && std::strchr(",;()", word.back())) word.pop_back();
    while (!word.empty() && word.front() == '(') word.erase(0, 1);
    words.push_back(word);
  }
  return words;
}

TEST(RecordScale, TheHelpSaysTheLargestScaleOfEachFormat) {
  const e2e::RunResult run = e2e::RunWithProgram({"--help"}, [](pc::Machine&) {});
  ASSERT_EQ(run.status, 0);
  const size_t at = run.out.find("--record-scale N");
  ASSERT_NE(at, std::string::npos);
  // The option's lines, up to the next option.
  const std::vector<std::string> words = Words(run.out.substr(at, run.out.find("\n  -", at) - at));
  for (const auto& memory : host::recording::kRecordMemory) {
    const std::string extension = host::RecordExtension(memory.format);
    SCOPED_TRACE(extension);
    // ".mp4 and .gif record up to 8", ".webm up to 6": from the name, past the names joined to
    // it, to "up to N".
    auto word = std::find(words.begin(), words.end(), extension);
    ASSERT_NE(word, words.end());
    while (word != words.end() && *word != "up") ++word;
    ASSERT_GE(words.end() - word, 3);
    EXPECT_EQ(word[1], "to");
    EXPECT_EQ(word[2], std::to_string(host::recording::LargestScale(memory.format)));
  }
}

TEST(RecordScale, ARunAtAScaleItsEncoderCannotTakeStopsBeforeItStartsAndWritesNothing) {
  const struct {
    const char* what;
    std::vector<std::string> arguments;  // "@" stands for the folder
    const char* message;
  } kCases[] = {
      {"--record .mkv at 8",
       {"--record", "@/run.mkv", "--record-scale", "8", "--keys", "wait:5"},
       "emag: --record-scale 8 with .mkv would take about 2.3 GB of memory; .mkv records up to "
       "scale 4, .mp4 and .gif up to 8, .webm up to 6\n"},
      {"a record: word of .webm at 7, after one of .mp4",
       {"--out", "@", "--record-scale", "7", "--keys", "record:a.mp4 wait:5 record:b.WEBM wait:5"},
       "emag: --record-scale 7 with .webm would take about 1.2 GB of memory; .webm records up to "
       "scale 6, .mp4 and .gif up to 8, .mkv up to 4\n"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    e2e::TempDir dir("emag-record-scale");
    std::vector<std::string> arguments = {"--headless", "--data-dir", EMAG_SAMPLE_DIR};
    for (std::string argument : c.arguments) {
      if (argument[0] == '@') argument = dir.str() + argument.substr(1);
      arguments.push_back(argument);
    }
    const e2e::RunResult run =
        e2e::RunWithProgram(arguments, [](pc::Machine& machine) { driver::RunProgram(machine); });
    EXPECT_EQ(run.status, host::kExitFailure);
    EXPECT_EQ(run.err, c.message);
    EXPECT_EQ(run.out, "");
    // Not even a partial file, whose name starts with a dot.
    EXPECT_TRUE(fs::is_empty(dir.path()));
  }
}

}  // namespace
}  // namespace emag::testing
