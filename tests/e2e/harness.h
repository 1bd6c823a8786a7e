// The end-to-end harness: fixtures, dump readers, and runs of emag on the real program.
//
//   e2e::TempDir dir;
//   e2e::WriteDat(dir / "intrface.dat", {{"screen 1", e2e::ScreenPayload(24, 'A', 0x1E)}});
//   e2e::RunResult run = e2e::RunInProcess({"--headless", "--data-dir", dir.str(), "--out",
//                                           dir.str(), "--keys", "wait:5 mem:m state:s.json"});
//   e2e::MemDump mem = e2e::ReadMem(dir / "m");
//   e2e::Json state = e2e::ReadJson(dir / "s.json");
//   EXPECT_EQ(state["cursor"]["row"].Int(), 1);
//
// RunInProcess is fast and runs under the sanitizers with the tests; RunEmag runs the built
// executable, for what only a separate process shows (standard output, exit status).
#pragma once

#include "tests/e2e/dumps.h"
#include "tests/e2e/fixtures.h"

namespace e2e {

RunResult RunInProcess(const std::vector<std::string>& arguments);
RunResult RunEmag(const std::vector<std::string>& arguments);

// The program on the headless host with `dir` as its data directory and its dumps' folder,
// below the command line, which refuses a directory without DAT files.
RunResult RunBelowCommandLine(const TempDir& dir, const std::string& keys);

// The arguments of a headless run in `dir` (data directory and dumps) with `keys`.
std::vector<std::string> HeadlessArguments(const TempDir& dir, const std::string& keys);

}  // namespace e2e
