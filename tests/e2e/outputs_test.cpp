// What a headless run writes and says: its messages about outside text, and its dumps.
#include <gtest/gtest.h>

#include <string>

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

TEST(Outputs, AScriptThatIsABinaryIsShownInTheErrorNotSentToTheTerminal) {
  const RunResult run = RunEmag({"--headless", "--script", "/bin/ls"});
  EXPECT_EQ(run.status, 2) << run.err;
  EXPECT_NE(run.err.find("bad script word \\x7fELF"), std::string::npos) << run.err;
  EXPECT_EQ(FirstControl(run.err), "") << run.err;
}

}  // namespace
}  // namespace e2e
