// Files the command line reads as inputs: whatever lies at the path, the parse ends at once with
// a message, reading no more than one byte past the largest valid input.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

#include "src/app/options.h"
#include "src/common/bounded_file.h"
#include "tests/e2e/fixtures.h"

#if defined(__SANITIZE_ADDRESS__)
#define EMAG_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EMAG_TEST_ASAN 1
#endif
#endif

namespace emag::app {
namespace {

// Parses `arguments` in a child process stopped after 10 s and, outside the sanitizers (which
// reserve far more address space than they use), limited to 1 GB: true when the parse ended in
// time with an error that holds `expected`.
bool ParseFailsInBounds(const std::vector<std::string>& arguments, const std::string& expected) {
  const pid_t pid = fork();
  if (pid == 0) {
    alarm(10);
#ifndef EMAG_TEST_ASAN
    const rlimit limit{rlim_t{1} << 30, rlim_t{1} << 30};
    setrlimit(RLIMIT_AS, &limit);
#endif
    const ParsedCommandLine parsed = ParseCommandLine(arguments);
    const bool ok = parsed.error && parsed.error->find(expected) != std::string::npos;
    if (!ok) fprintf(stderr, "%s\n", parsed.error ? parsed.error->c_str() : "no error");
    _exit(ok ? 0 : 1);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(InputFiles, WhatIsNotAValidInputIsRefusedInBoundedTimeAndMemory) {
  e2e::TempDir dir;
  const std::string fifo = (dir / "fifo").string();
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  e2e::WriteBytes(dir / "screen.big", std::vector<uint8_t>(4001, 0x20));
  {
    std::ofstream big(dir / "script.big", std::ios::binary);
    big << std::string((size_t{4} << 20) + 1, ' ');
  }
  const struct {
    std::string option;
    std::string path;
    std::string expected;
  } kCases[] = {
      {"--screen", "/dev/zero", "a character device, not a regular file"},
      {"--screen", fifo, "a FIFO, not a regular file"},
      {"--screen", dir.str(), "a directory, not a regular file"},
      {"--screen", (dir / "screen.big").string(), "not 4000 bytes of text cells"},
      {"--script", "/dev/zero", "a character device, not a regular file"},
      {"--script", fifo, "a FIFO, not a regular file"},
      {"--script", dir.str(), "a directory, not a regular file"},
      {"--script", (dir / "script.big").string(), "larger than 4194304 bytes"},
      {"--script", (dir / "missing").string(), "cannot read the file"},
  };
  for (const auto& c : kCases) {
    std::vector<std::string> arguments = {"--headless", c.option, c.path};
    if (c.option == "--screen") arguments.insert(arguments.end(), {"--keys", "esc"});
    EXPECT_TRUE(ParseFailsInBounds(arguments, c.option + " " + c.path + ": " + c.expected))
        << c.option << " " << c.path;
  }
}

TEST(InputFiles, TheLargestValidInputsAreRead) {
  e2e::TempDir dir;
  const std::string script = std::string((size_t{4} << 20) - 6, ' ') + "esc\n#";
  {
    std::ofstream file(dir / "script", std::ios::binary);
    file << script;
  }
  std::string error;
  const auto read =
      common::ReadBoundedInput((dir / "script").string(), size_t{4} << 20, false, error);
  ASSERT_TRUE(read) << error;
  EXPECT_EQ(*read, script);
  const ParsedCommandLine parsed =
      ParseCommandLine({"--headless", "--script", (dir / "script").string()});
  ASSERT_FALSE(parsed.error) << *parsed.error;
  EXPECT_EQ(parsed.command_line.headless_options.script.size(), 1u);
  // "-" is a file of that name unless standard input is allowed.
  EXPECT_FALSE(common::ReadBoundedInput("-", 10, false, error));
}

}  // namespace
}  // namespace emag::app
