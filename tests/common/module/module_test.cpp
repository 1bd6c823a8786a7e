// The module loader: a module of the right interface is loaded and its table read; one of
// another interface, one whose table is too small, one without a table and a file that is no
// shared library are refused with a message naming the file, and the search does not go past
// the first file that exists.
#include "src/common/module/module.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/common/module/fake_table.h"
#include "tests/support/temp_dir.h"

namespace emag::testing {
namespace {

namespace fs = std::filesystem;

TEST(ModuleTest, LoadsAModuleOfItsInterfaceAndReadsItsTable) {
  const common::Module module = common::LoadModule(kTestModule, {FAKE_MODULE_GOOD});
  ASSERT_NE(module.table, nullptr) << module.error;
  EXPECT_EQ(module.error, "");
  const auto* table = reinterpret_cast<const EmagTestModule*>(module.table);
  EXPECT_EQ(table->answer(), 42);
}

TEST(ModuleTest, RefusesAModuleItCannotUseNamingItsFile) {
  TempDir dir("emag-module");
  const fs::path not_a_library = dir / "libemag-test.so";
  std::ofstream(not_a_library) << "not a shared library\n";
  struct Case {
    const char* what;
    fs::path path;
    std::string error;  // after "testing needs PATH, a test module, "
  };
  const std::vector<Case> cases = {
      {"another interface", FAKE_MODULE_NEWER,
       "and it is of interface 8 where this emag reads interface 7: it is left from another "
       "build of emag"},
      {"a table too small", FAKE_MODULE_SHORT,
       "and its table is 8 bytes where interface 7's is " + std::to_string(sizeof(EmagTestModule)) +
           ": it is damaged or from another build of emag"},
      {"no table", FAKE_MODULE_NONE,
       "and it is not one (it has no emag_test_module): it may be left from an older build of "
       "emag"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const common::Module module = common::LoadModule(kTestModule, {c.path});
    EXPECT_EQ(module.table, nullptr);
    EXPECT_EQ(module.error, "testing needs " + c.path.lexically_normal().string() +
                                ", a test module, " + c.error);
  }
  const common::Module module = common::LoadModule(kTestModule, {not_a_library});
  EXPECT_EQ(module.table, nullptr);
  EXPECT_EQ(
      module.error.rfind(
          "testing needs " + not_a_library.string() + ", a test module, which does not load (", 0),
      0u)
      << module.error;
}

TEST(ModuleTest, TheFirstFileThatExistsDecides) {
  TempDir dir("emag-module");
  // A refused module ends the search: a good one further on would hide a broken install.
  common::Module module =
      common::LoadModule(kTestModule, {dir / "missing.so", FAKE_MODULE_NEWER, FAKE_MODULE_GOOD});
  EXPECT_EQ(module.table, nullptr);
  EXPECT_NE(module.error.find(fs::path(FAKE_MODULE_NEWER).lexically_normal().string()),
            std::string::npos)
      << module.error;
  // Folders are not modules, and missing files are skipped.
  fs::create_directory(dir / "folder.so");
  module =
      common::LoadModule(kTestModule, {dir / "missing.so", dir / "folder.so", FAKE_MODULE_GOOD});
  EXPECT_NE(module.table, nullptr) << module.error;
}

TEST(ModuleTest, SaysWhereItLookedWhenThereIsNone) {
  TempDir dir("emag-module");
  // The places tried come from the executable's path, which may hold anything.
  const fs::path odd = dir / "a\x1b]2;title\x07" / "lib" / ".." / "libemag-test.so";
  const common::Module module = common::LoadModule(kTestModule, {dir / "libemag-test.so", odd});
  EXPECT_EQ(module.table, nullptr);
  EXPECT_EQ(module.error,
            "testing needs libemag-test.so, a test module, which is not installed "
            "(looked for " +
                dir.str() + "/libemag-test.so, " + dir.str() +
                "/a\\x1b]2;title\\x07/libemag-test.so)");
  EXPECT_EQ(common::LoadModule(kTestModule, {}).error,
            "testing needs libemag-test.so, a test module, which is not installed (looked for it "
            "beside the executable)");
}

TEST(ModuleTest, CandidatesAreBesideTheExecutableAndInLibexecEmag) {
  const std::vector<fs::path> candidates = common::ModuleCandidates("libemag-test.so");
  const fs::path here = fs::read_symlink("/proc/self/exe").parent_path();
  ASSERT_EQ(candidates.size(), 2u);
  EXPECT_EQ(candidates[0], here / "libemag-test.so");
  EXPECT_EQ(candidates[1].lexically_normal(),
            (here.parent_path() / "libexec/emag/libemag-test.so").lexically_normal());
}

TEST(ModuleTest, AReasonIsCutAtACharacterBoundary) {
  struct Case {
    std::string_view text;
    size_t out_size;
    std::string expected;
  };
  const std::vector<Case> cases = {
      {"fits", 8, "fits"},
      {"exactly", 8, "exactly"},
      {"one too many", 12, "one too man"},
      {"caf\xC3\xA9!", 5, "caf"},  // the two bytes of é do not both fit
      {"caf\xC3\xA9!", 6, "caf\xC3\xA9"},
      {"\xE2\x82\xAC", 3, ""},
      {"anything", 1, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text) + " in " + std::to_string(c.out_size));
    std::vector<char> out(c.out_size, 'X');
    common::CopyModuleText(c.text, out.data(), out.size());
    EXPECT_EQ(std::string(out.data()), c.expected);
  }
  common::CopyModuleText("nowhere", nullptr, 0);  // no buffer: nothing written
}

}  // namespace
}  // namespace emag::testing
