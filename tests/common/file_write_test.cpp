// Output files: the write loop, a whole new file in place of an old one or none at all, what may
// stand at the path, and the temporary files a killed run leaves.
#include "src/common/file_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/files.h"
#include "tests/support/temp_dir.h"

namespace emag::common {
namespace {

namespace fs = std::filesystem;

using testing::ReadAll;
using testing::WriteText;

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

// The pid of a process that has ended and been reaped: no process has it for now.
pid_t GonePid() {
  const pid_t pid = fork();
  if (pid == 0) _exit(0);
  int status = 0;
  waitpid(pid, &status, 0);
  return pid;
}

TEST(WriteAll, WritesEverythingOrSaysWhy) {
  // A megabyte into a pipe, which takes 64 KB at a time: many short writes.
  int fds[2];
  ASSERT_EQ(pipe(fds), 0);
  const std::string data(1 << 20, 'x');
  std::string read_back;
  std::thread reader([&] {
    char buffer[4096];
    ssize_t n;
    while ((n = read(fds[0], buffer, sizeof buffer)) > 0) read_back.append(buffer, size_t(n));
  });
  EXPECT_EQ(WriteAll(fds[1], data.data(), data.size()), 0);
  close(fds[1]);
  reader.join();
  close(fds[0]);
  EXPECT_EQ(read_back.size(), data.size());

  const int full = open("/dev/full", O_WRONLY | O_CLOEXEC);
  if (full >= 0) {
    EXPECT_EQ(WriteAll(full, "x", 1), ENOSPC);
    close(full);
  }
  EXPECT_EQ(WriteAll(-1, "x", 1), EBADF);
  EXPECT_EQ(WriteAll(-1, "", 0), 0);
}

TEST(AtomicFile, ReplacesAWholeFileKeepingItsModeOrMakesANewOne) {
  testing::TempDir dir("emag-file-write");
  WriteText(dir / "old.png", "old picture");
  ASSERT_EQ(chmod((dir / "old.png").c_str(), 0640), 0);
  for (const char* name : {"old.png", "new.png"}) {
    SCOPED_TRACE(name);
    AtomicFile file;
    ASSERT_EQ(file.Open(dir / name, "partial"), std::nullopt);
    EXPECT_EQ(file.replaces(), std::string(name) == "old.png");
    ASSERT_TRUE(file.Write("new ", 4));
    // Until the commit the old file is there as it was, the new one beside it.
    EXPECT_EQ(Names(dir.path()).size(), 2u);
    if (std::string(name) == "old.png") {
      EXPECT_EQ(ReadAll(dir / name), "old picture");
    }
    ASSERT_TRUE(file.Write("picture", 7));
    EXPECT_EQ(file.Commit(), std::nullopt);
    EXPECT_EQ(ReadAll(dir / name), "new picture");
  }
  EXPECT_EQ(Names(dir.path()), (std::vector<std::string>{"new.png", "old.png"}));
  struct stat replaced {
  }, made{};
  ASSERT_EQ(stat((dir / "old.png").c_str(), &replaced), 0);
  ASSERT_EQ(stat((dir / "new.png").c_str(), &made), 0);
  EXPECT_EQ(replaced.st_mode & 07777, 0640u);
  const mode_t mask = umask(0);
  umask(mask);
  EXPECT_EQ(made.st_mode & 07777, 0666u & ~mask);
}

TEST(AtomicFile, AFullDiskLeavesTheOldFileWhole) {
  // The file system takes no more than 1000 bytes of a file: in a child, which the limit ends
  // instead of the test runner.
  testing::TempDir dir("emag-file-write");
  WriteText(dir / "shot.png", "old picture");
  const pid_t pid = fork();
  if (pid == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit small{1000, 1000};
    setrlimit(RLIMIT_FSIZE, &small);
    bool failed_as_it_should = false;
    {
      AtomicFile file;
      const std::string big(5000, 'n');
      failed_as_it_should = !file.Open(dir / "shot.png", "partial") &&
                            !file.Write(big.data(), big.size()) &&
                            file.error() == std::strerror(EFBIG);
    }
    _exit(failed_as_it_should ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  EXPECT_EQ(ReadAll(dir / "shot.png"), "old picture");
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"shot.png"});
}

TEST(AtomicFile, OnlyANewOrARegularFileIsReplaced) {
  const struct {
    const char* what;
    std::function<bool(const fs::path& path)> make;
    const char* refusal;
  } kCases[] = {
      {"a symbolic link to a file",
       [](const fs::path& path) {
         WriteText(path.parent_path() / "target", "t");
         fs::create_symlink("target", path);
         return true;
       },
       "it is a symbolic link, not a regular file"},
      {"a symbolic link to nothing",
       [](const fs::path& path) {
         fs::create_symlink("missing", path);
         return true;
       },
       "it is a symbolic link, not a regular file"},
      {"a FIFO", [](const fs::path& path) { return mkfifo(path.c_str(), 0644) == 0; },
       "it is a FIFO, not a regular file"},
      {"a directory", [](const fs::path& path) { return fs::create_directory(path); },
       "it is a directory, not a regular file"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    for (const bool later : {false, true}) {
      // Found at the open, or put there while the file was written.
      testing::TempDir dir("emag-file-write");
      const fs::path path = dir / "out";
      AtomicFile file;
      if (!later) {
        ASSERT_TRUE(c.make(path));
      }
      const std::optional<std::string> opened = file.Open(path, "partial");
      if (!later) {
        EXPECT_EQ(opened, std::string(c.refusal));
      } else {
        ASSERT_EQ(opened, std::nullopt);
        ASSERT_TRUE(file.Write("new", 3));
        ASSERT_TRUE(c.make(path));
        EXPECT_EQ(file.Commit(), std::string(c.refusal));
      }
      struct stat status {};
      ASSERT_EQ(lstat(path.c_str(), &status), 0);
      EXPECT_FALSE(S_ISREG(status.st_mode));
      for (const std::string& name : Names(dir.path())) {
        EXPECT_TRUE(name == "out" || name == "target") << name;
      }
      if (fs::exists(dir / "target")) {
        EXPECT_EQ(ReadAll(dir / "target"), "t");
      }
    }
  }
  AtomicFile file;
  EXPECT_TRUE(file.Open("/nonexistent-folder/out", "partial"));
  EXPECT_FALSE(file.Write("x", 1));
  EXPECT_TRUE(file.Commit());
}

TEST(AtomicFile, AnAbandonedFileLeavesNothingAndAKilledRunsFileIsFound) {
  testing::TempDir dir("emag-file-write");
  {
    AtomicFile file;
    ASSERT_EQ(file.Open(dir / "run.gif", "partial"), std::nullopt);
    ASSERT_TRUE(file.Write("x", 1));
    // This process's own temporary file is no left-over.
    EXPECT_EQ(LeftOverTemporaries(dir / "run.gif", "partial"), std::vector<fs::path>{});
  }
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{});

  const std::string gone = std::to_string(GonePid());
  const std::string alive = std::to_string(getppid());
  for (const std::string& name :
       {".run.gif.partial-" + gone + "-a1B2c3", ".run.gif.partial-" + alive + "-a1B2c3",
        ".run.gif.emag-dat-" + gone + "-a1B2c3", ".other.gif.partial-" + gone + "-a1B2c3",
        ".run.gif.partial-" + gone + "-short", ".run.gif.partial-x" + gone + "-a1B2c3"}) {
    WriteText(dir / name, "");
  }
  EXPECT_EQ(LeftOverTemporaries(dir / "run.gif", "partial"),
            std::vector<fs::path>{dir / (".run.gif.partial-" + gone + "-a1B2c3")});
  EXPECT_TRUE(IsLeftOverTemporary(".run.gif.emag-dat-" + gone + "-a1B2c3", "emag-dat"));
  EXPECT_FALSE(IsLeftOverTemporary(".run.gif.emag-dat-" + gone + "-a1B2c3", "partial"));

  // A name too long to take the tag whole is cut, and its file still found.
  const std::string long_name(250, 'n');
  AtomicFile file;
  ASSERT_EQ(file.Open(dir / long_name, "partial"), std::nullopt);
  EXPECT_EQ(file.Commit(), std::nullopt);
  EXPECT_TRUE(fs::exists(dir / long_name));
}

}  // namespace
}  // namespace emag::common
