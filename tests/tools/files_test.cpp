// Reading inputs and writing outputs: what may stand at an output's path, what an input may be.
#include "tests/support/files.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "tests/support/temp_dir.h"
#include "tools/emag-dat/cli.h"

namespace emag::dat {
namespace {

namespace fs = std::filesystem;

using testing::ReadAll;
using testing::WriteText;

// The names in `dir` that are not `keep`: a temporary file left behind shows up here.
std::vector<std::string> Others(const fs::path& dir, const std::vector<std::string>& keep) {
  // Directory order is unspecified, so callers compare the result with an empty list or look only
  // at its size.
  std::vector<std::string> others;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (std::find(keep.begin(), keep.end(), name) == keep.end()) others.push_back(name);
  }
  return others;
}

const std::vector<uint8_t> kNew = {'n', 'e', 'w'};

// Puts each kind of thing at the output path and writes with force on. Only nothing or a regular
// file may give way; the rest must be refused by name and left untouched.
TEST(WriteOutputFile, ReplacesOnlyRegularFiles) {
  struct Case {
    const char* kind;
    // Makes what stands at `out` beside `target`, a regular file holding "old"; false where
    // this machine does not allow it.
    std::function<bool(const fs::path& out, const fs::path& target)> make;
    const char* refusal;  // nullptr: written with --force
  };
  const Case cases[] = {
      {"nothing", [](const fs::path&, const fs::path&) { return true; }, nullptr},
      {"regular",
       [](const fs::path& out, const fs::path&) {
         WriteText(out, "old");
         return true;
       },
       nullptr},
      {"symlink to a file",
       [](const fs::path& out, const fs::path& target) {
         // The target holds "old", so a write that followed the link would show there.
         fs::create_symlink(target, out);
         return true;
       },
       "is a symbolic link, not a regular file"},
      {"dangling symlink",
       [](const fs::path& out, const fs::path& target) {
         // A test for existence that follows links would report nothing at this path, so the link
         // itself has to be examined.
         fs::create_symlink(target.parent_path() / "nowhere", out);
         return true;
       },
       "is a symbolic link, not a regular file"},
      {"FIFO",
       [](const fs::path& out, const fs::path&) { return ::mkfifo(out.c_str(), 0644) == 0; },
       "is a FIFO, not a regular file"},
      {"directory", [](const fs::path& out, const fs::path&) { return fs::create_directory(out); },
       "is a directory, not a regular file"},
      {"device node",
       [](const fs::path& out, const fs::path&) {
         // The null device's numbers: what -o /dev/null would meet. Only root may make one.
         return ::geteuid() == 0 && ::mknod(out.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
       },
       "is a character device, not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // A fresh directory for each kind, so that a leftover from one case cannot be taken for
    // another's.
    testing::TempDir dir("emag-dat-output");
    const fs::path out = dir / "out.bin", target = dir / "target";
    WriteText(target, "old");
    if (!c.make(out, target)) {
      // Only the device node may be skipped, as it needs root; failing to make any other kind ends
      // the test.
      ASSERT_STREQ(c.kind, "device node") << "could not be made";
      continue;
    }
    struct stat before {};
    // lstat describes the link itself, where stat would describe its target or fail on a dangling
    // one.
    const bool existed = ::lstat(out.c_str(), &before) == 0;
    try {
      WriteOutputFile(out, kNew, true, {});
      // Reached only when the write succeeded, so a kind that has a refusal fails here.
      EXPECT_EQ(c.refusal, nullptr) << "written over";
      EXPECT_EQ(ReadAll(out), "new");
    } catch (const UsageError& e) {
      // Has to be an ASSERT: the search below would otherwise be handed a null pointer.
      ASSERT_NE(c.refusal, nullptr) << e.what();
      EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
      EXPECT_NE(std::string(e.what()).find(out.string()), std::string::npos) << e.what();
      struct stat after {};
      ASSERT_EQ(::lstat(out.c_str(), &after), 0);
      // st_mode includes the file type, so this also catches a FIFO or link that was replaced by a
      // regular file. st_rdev does the same for a device node's numbers.
      EXPECT_EQ(after.st_mode, before.st_mode) << "left as it was";
      EXPECT_EQ(after.st_rdev, before.st_rdev);
    }
    EXPECT_EQ(ReadAll(target), "old") << "nothing is written through a link";
    // Holds after a refusal as well as after a write: no temporary file may remain.
    EXPECT_EQ(Others(dir.path(), {"out.bin", "target"}), std::vector<std::string>{});
    // Only the "regular" case gets here, as "nothing" had no file before the write.
    if (existed && c.refusal == nullptr) {
      // Without --force, an existing file stays.
      EXPECT_THROW(WriteOutputFile(out, {'x'}, false, {}), UsageError);
      EXPECT_EQ(ReadAll(out), "new");
    }
  }
}

TEST(WriteOutputFile, KeepsTheReplacedFilesPermissions) {
  testing::TempDir dir("emag-dat-output");
  const fs::path out = dir / "out.bin";
  // The mode is set with chmod, so the umask has no say in it. All three let the owner write,
  // which the next pass needs to put "old" back.
  for (const mode_t mode : {0600, 0640, 0755}) {
    WriteText(out, "old");
    ASSERT_EQ(::chmod(out.c_str(), mode), 0);
    WriteOutputFile(out, kNew, true, {});
    struct stat st {};
    ASSERT_EQ(::stat(out.c_str(), &st), 0);
    // The mask drops the file type bits and keeps the permissions with setuid, setgid and sticky.
    EXPECT_EQ(st.st_mode & 07777, mode);
  }
  const fs::path fresh = dir / "fresh.bin";
  // The umask belongs to the whole process, so it is fixed for this one write and then put back.
  // 0666 without 022 leaves 0644.
  const mode_t mask = ::umask(022);
  WriteOutputFile(fresh, kNew, false, {});
  ::umask(mask);
  struct stat st {};
  ASSERT_EQ(::stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u) << "a new file has the umask's permissions";
}

TEST(WriteOutputFile, NeverReplacesAnInputByAnyName) {
  testing::TempDir dir("emag-dat-output");
  const fs::path input = dir / "in.bin";
  WriteText(input, "input");
  // A hard link is the same file under an unrelated name, so comparing paths, even resolved ones,
  // would miss it.
  fs::create_hard_link(input, dir / "other-name.bin");
  fs::create_symlink(input, dir / "link.bin");
  const fs::path sub = dir / "sub";
  fs::create_directory(sub);
  // The symlink is absent from the outputs because a link is refused there whatever the inputs
  // are. Each of the three outputs meets each of the three input names, nine pairs in all.
  for (const fs::path& out : {input, sub / ".." / "in.bin", dir / "other-name.bin"}) {
    SCOPED_TRACE(out);
    // The input named directly, through a symlink, and by a relative path.
    for (const fs::path& named : {input, dir / "link.bin", fs::relative(input)}) {
      EXPECT_THROW(WriteOutputFile(out, kNew, true, {named}), UsageError) << named;
    }
  }
  EXPECT_EQ(ReadAll(input), "input");
  // An input found later, as an item of a list file is.
  OutputFile file(dir / "other-name.bin", true, {});
  // The output is already open here. link.bin leads to in.bin, which is the same file as
  // other-name.bin, so the late check must still refuse it.
  EXPECT_THROW(file.CheckInput(dir / "link.bin"), UsageError);
  // A path to something else passes, so the check does not simply refuse everything.
  EXPECT_NO_THROW(file.CheckInput(dir / "sub"));
}

TEST(WriteOutputFile, AnUnfinishedOutputLeavesNothing) {
  testing::TempDir dir("emag-dat-output");
  WriteText(dir / "out.bin", "old");
  {
    // The block ends without the output being finished, so the destructor has to remove the
    // temporary file and leave the old contents in place.
    OutputFile file(dir / "out.bin", true, {});
    file.Write(kNew);
    EXPECT_EQ(Others(dir.path(), {"out.bin"}).size(), 1u) << "the temporary file is beside it";
  }
  EXPECT_EQ(ReadAll(dir / "out.bin"), "old");
  EXPECT_EQ(Others(dir.path(), {"out.bin"}), std::vector<std::string>{});
}

TEST(WriteOutputFile, ASignalRemovesEveryTemporaryFileThenKills) {
  testing::TempDir dir("emag-dat-output");
  // The signal is meant to kill the process, so it is raised in a child and the parent looks at
  // what is left.
  const pid_t pid = ::fork();
  if (pid == 0) {
    // The child never returns into the test runner.
    try {
      OutputFile a(dir / "a.bin", false, {});
      // Two outputs are open at once, one with bytes and one without, so cleaning up only the
      // latest would leave a file behind.
      OutputFile b(dir / "b.bin", false, {});
      a.Write(kNew);
      ::raise(SIGTERM);
    } catch (...) {
    }
    ::_exit(1);
  }
  ASSERT_GT(pid, 0);
  int status = 0;
  ASSERT_EQ(::waitpid(pid, &status, 0), pid);
  // The child must die of SIGTERM itself. An exception or a signal that was swallowed would end in
  // _exit(1) and fail here.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM);
  EXPECT_EQ(Others(dir.path(), {}), std::vector<std::string>{});

  // Once the outputs are done, the signals are as they were.
  WriteOutputFile(dir / "c.bin", kNew, false, {});
  // A null new action only reads the current one, so the query changes nothing.
  struct sigaction now {};
  ::sigaction(SIGTERM, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL);
}

TEST(WriteOutputFile, PathsThatCannotBeAFile) {
  testing::TempDir dir("emag-dat-output");
  // All three paths lack a file name: one is empty and two end in a separator. "sub" does not
  // exist, so it is the form of the path that is refused.
  for (const fs::path& path : {fs::path(""), dir / "sub/", dir.path() / ""}) {
    EXPECT_THROW(WriteOutputFile(path, kNew, true, {}), UsageError) << path;
  }
  try {
    // A missing folder is a failure from the system, hence InputError and not UsageError, and the
    // message carries the system's reason. The folder is not created, as the empty directory below
    // shows.
    WriteOutputFile(dir / "no-such-folder" / "out.bin", kNew, true, {});
    ADD_FAILURE() << "written";
  } catch (const InputError& e) {
    EXPECT_NE(std::string(e.what()).find("out.bin: cannot be written: No such file or directory"),
              std::string::npos)
        << e.what();
  }
  EXPECT_EQ(Others(dir.path(), {}), std::vector<std::string>{});
}

TEST(WriteOutputFile, StandardOutputOnlyWhereAllowed) {
  // "-" stands for standard output. Without the last argument it is allowed, as the next write
  // shows.
  EXPECT_THROW(WriteOutputFile("-", kNew, false, {}, StandardStream::kRefused), UsageError);
  ::testing::internal::CaptureStdout();
  WriteOutputFile("-", kNew, false, {});
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "new");
}

TEST(ReadInputFile, OnlyRegularFilesAndNeverWaits) {
  testing::TempDir dir("emag-dat-input");
  const fs::path fifo = dir / "fifo", big = dir / "big", link = dir / "link";
  // Nobody opens the other end, so a plain blocking open for reading would hang here.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  // Sparse: as large as it says, without the disk space.
  { std::ofstream(big, std::ios::binary); }
  // One byte above the limit, the smallest size that must be refused.
  fs::resize_file(big, kMaxInputBytes + 1);
  // A link to itself can never be resolved, which gives the "Too many levels" error.
  fs::create_symlink(dir / "loop", dir / "loop");
  struct Case {
    fs::path path;
    const char* message;
  };
  // /dev/zero never ends, so it must be refused by its type and not by reading up to the size
  // limit.
  const Case cases[] = {
      {"/dev/zero", "/dev/zero: is a character device, not a regular file"},
      {fifo, "is a FIFO, not a regular file"},
      {dir.path(), "is a directory, not a regular file"},
      {big, "is too large"},
      {dir / "loop", "cannot be read: Too many levels of symbolic links"},
      {dir / "missing", "cannot be read: No such file or directory"},
  };
  for (const Case& c : cases) {
    try {
      ReadInputFile(c.path);
      ADD_FAILURE() << c.path << " was read";
    } catch (const InputError& e) {
      EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
      // rfind from position 0 matches only at the start, so the message has to open with the path
      // as it was given.
      EXPECT_EQ(std::string(e.what()).rfind(c.path.string() + ": ", 0), 0u) << e.what();
    }
  }
  WriteText(dir / "file", "bytes");
  fs::create_symlink(dir / "file", link);
  // Unlike an output, an input may be a link, as long as it leads to a regular file.
  EXPECT_EQ(ReadInputFile(link), (std::vector<uint8_t>{'b', 'y', 't', 'e', 's'}))
      << "an input is followed through a symlink";
  EXPECT_THROW(ReadInputFile("-"), UsageError) << "standard input only where allowed";
}

}  // namespace
}  // namespace emag::dat
