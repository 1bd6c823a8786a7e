#include "src/app/installed_sample.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/e2e/fixtures.h"

namespace emag::app {
namespace {

namespace fs = std::filesystem;

// An installed tree: PREFIX/bin/emag and, when `with_sample`, PREFIX/share/emag/sample with
// one DAT file.
fs::path MakeInstalledTree(const fs::path& prefix, bool with_sample) {
  fs::create_directories(prefix / "bin");
  e2e::WriteBytes(prefix / "bin" / "emag", {});
  fs::create_directories(prefix / "share" / "emag" / "sample");
  if (with_sample) e2e::WriteBytes(prefix / "share" / "emag" / "sample" / "misc.dat", {});
  return prefix / "bin" / "emag";
}

TEST(InstalledSample, DatFilesAreFoundInAnyCaseAndOnlyAsFiles) {
  const struct {
    const char* entry;
    bool directory;
    bool holds;
  } kCases[] = {
      {"misc.dat", false, true},       {"INTRFACE.DAT", false, true}, {"Top20.Dat", false, true},
      {"about.dat.bak", false, false}, {"readme.txt", false, false},  {"misc.dat", true, false},
  };
  for (const auto& c : kCases) {
    e2e::TempDir dir;
    if (c.directory) {
      fs::create_directory(dir / c.entry);
    } else {
      e2e::WriteBytes(dir / c.entry, {});
    }
    EXPECT_EQ(HoldsDatFiles(dir.path()), c.holds) << c.entry << (c.directory ? " (folder)" : "");
  }
  // A folder that cannot be listed holds none, and says why instead of ending emag.
  std::string error;
  EXPECT_FALSE(HoldsDatFiles("/nonexistent-emag-dir", &error));
  EXPECT_NE(error.find("/nonexistent-emag-dir: cannot read the directory"), std::string::npos)
      << error;
}

TEST(InstalledSample, IsFoundBesideTheExecutableWhereverTheTreeIs) {
  e2e::TempDir dir;
  const fs::path executable = MakeInstalledTree(dir / "opt" / "emag", true);
  const auto sample = InstalledSample(executable);
  ASSERT_TRUE(sample.has_value());
  EXPECT_EQ(*sample, (dir / "opt" / "emag" / "share" / "emag" / "sample").lexically_normal());

  // A tree without the sample, and an unknown executable, give nothing.
  EXPECT_FALSE(InstalledSample(MakeInstalledTree(dir / "bare", false)).has_value());
  EXPECT_FALSE(InstalledSample({}).has_value());
}

TEST(InstalledSample, OpensOnlyWhenTheCurrentDirectoryHoldsNoIssue) {
  e2e::TempDir dir;
  const fs::path executable = MakeInstalledTree(dir / "usr", true);
  const fs::path empty = dir / "empty";
  const fs::path issue = dir / "issue";
  fs::create_directories(empty);
  fs::create_directories(issue);
  e2e::WriteBytes(issue / "ABOUT.DAT", {});

  EXPECT_EQ(FallbackIssue(empty, executable), InstalledSample(executable));
  EXPECT_FALSE(FallbackIssue(issue, executable).has_value());
  EXPECT_FALSE(FallbackIssue(empty, MakeInstalledTree(dir / "bare", false)).has_value());
}

}  // namespace
}  // namespace emag::app
