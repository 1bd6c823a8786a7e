// The emag-dat program run as a whole in a scratch directory of its own.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tests/support/temp_dir.h"

#if defined(__SANITIZE_ADDRESS__)
#define EMAG_DAT_TEST_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define EMAG_DAT_TEST_ASAN 1
#endif
#endif

namespace emag::dat {

struct Outcome {
  int status;
  std::string output;
};

class EmagDat : public ::testing::Test {
 protected:
  // `streams` says where the program's output goes: by default, stdout and stderr together.
  Outcome Call(const std::string& args, const std::string& streams = "2>&1") {
    return Shell("'" EMAG_DAT_PATH "' " + args + " " + streams);
  }

  // emag-dat with `args` (output redirections included), stopped after 60 s or 2 GB: for
  // inputs a faulty command would wait on or read for ever.
  Outcome CallBounded(const std::string& args) {
#ifdef EMAG_DAT_TEST_ASAN
    // The sanitizer reserves far more address space than it uses; its own limit counts memory.
    const std::string limit =
        "ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}hard_rss_limit_mb=2048\" ";
#else
    const std::string limit = "ulimit -v 2097152 && ";
#endif
    return Shell(limit + "timeout 60 '" EMAG_DAT_PATH "' " + args);
  }

  // A shell command in the scratch directory; its standard output is the outcome's.
  Outcome Shell(const std::string& command_line) {
    const std::string command = "cd '" + dir_.string() + "' && " + command_line;
    Outcome run{-1, ""};
    std::FILE* pipe = ::popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = std::fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
      run.output.append(buffer.data(), n);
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

  emag::testing::TempDir scratch_{"emag-dat-test"};
  const std::filesystem::path dir_ = scratch_.path();
};

}  // namespace emag::dat
