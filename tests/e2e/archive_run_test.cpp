// The sample issue from a zip, against the same issue from its directory: the same frames,
// the same dumps and the same final screen, byte for byte.
#include <gtest/gtest.h>

#include <cstdlib>

#include "tests/e2e/harness.h"

#ifdef EMAG_SAMPLE_DIR

namespace e2e {
namespace {

TEST(ArchiveRun, TheSampleFromAZipRunsAsFromItsDirectory) {
  TempDir work;
  const fs::path sample = EMAG_SAMPLE_DIR;
  // Upper-case member names inside a folder of the archive, as an issue on a board would be.
  fs::create_directories(work / "zip" / "KRONIK1");
  for (const auto& entry : fs::directory_iterator(sample)) {
    if (!entry.is_regular_file()) continue;
    std::string name = entry.path().filename().string();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    fs::copy_file(entry.path(), work / "zip" / "KRONIK1" / name);
  }
  const std::string zip = (work / "issue.zip").string();
  const std::string command =
      "cd '" + (work / "zip").string() + "' && zip -q -r '" + zip + "' KRONIK1 >/dev/null 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0);

  const std::string keys =
      "space wait:1500 shot:menu.png mem:menu right enter wait:60 shot:view.png pgdn wait:30 "
      "mem:view esc wait:10 esc wait:end shot:end.png mem:end state:end.json";
  const char* kDumps[] = {"menu.png", "menu", "view.png", "view", "end.png", "end", "end.json"};
  TempDir from_dir, from_zip;
  const RunResult a =
      RunInProcess({"--headless", sample.string(), "--out", from_dir.str(), "--keys", keys});
  const RunResult b = RunInProcess({"--headless", zip, "--out", from_zip.str(), "--keys", keys});
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(a.out, b.out);
  EXPECT_EQ(a.err, b.err);
  for (const char* dump : kDumps) {
    EXPECT_EQ(ReadBytes(from_dir / dump), ReadBytes(from_zip / dump)) << dump;
  }
}

}  // namespace
}  // namespace e2e

#endif  // EMAG_SAMPLE_DIR
