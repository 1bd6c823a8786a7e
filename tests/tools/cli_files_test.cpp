// What emag-dat's commands accept as inputs and outputs: bad files, standard streams, the
// limits of a crunched stream, an interrupted build and a folder with odd entries.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "src/common/png/png_file.h"
#include "src/data/dat_format.h"
#include "tests/tools/emag_dat_fixture.h"
#include "tools/emag-dat/files.h"

namespace emag::dat {
namespace {

namespace fs = std::filesystem;

std::string Record(const std::string& title, size_t length) {
  const std::vector<uint8_t> r = data::EncodeDatRecord(title, std::vector<uint8_t>(length, 7));
  return {r.begin(), r.end()};
}

// Rows of raw cells, every cell `ch` in `attr`, or alternating with `attr ^ 0xFF`.
std::string Cells(int rows, char ch, uint8_t attr, bool alternate = false) {
  std::string cells;
  for (int i = 0; i < rows * 80; ++i) {
    cells += ch;
    cells += static_cast<char>(alternate && i % 2 ? attr ^ 0xFF : attr);
  }
  return cells;
}

TEST_F(EmagDat, EveryCommandRefusesInputsThatAreNotRegularFiles) {
  Write("ok.ans", "A");
  Write("ok.dat", Record("one", 160));
  // Named like the files each command expects, so that nothing but their kind is wrong.
  fs::create_symlink("/dev/zero", dir_ / "zero.dat");
  ASSERT_EQ(::mkfifo((dir_ / "fifo.dat").c_str(), 0644), 0);
  fs::create_directory(dir_ / "dir.dat");
  { std::ofstream(dir_ / "big.dat", std::ios::binary); }
  fs::resize_file(dir_ / "big.dat", kMaxInputBytes + 1);
  for (const char* kind : {"zero", "fifo", "dir", "big"}) {
    fs::create_symlink(std::string(kind) + ".dat", dir_ / (std::string(kind) + ".ans"));
  }
  struct Bad {
    const char* name;
    const char* message;
  };
  const Bad bad[] = {{"zero", "is a character device, not a regular file"},
                     {"fifo", "is a FIFO, not a regular file"},
                     {"dir", "is a directory, not a regular file"},
                     {"big", "is too large"}};
  // X.dat or X.ans is the bad input.
  struct Command {
    const char* line;
    int status;         // grep's exit status for an error is grep's own
    bool takes_folder;  // a folder is a valid input, tested with the command's own tests
  };
  const Command commands[] = {
      {"list X.dat", 1, false},
      {"check X.dat", 1, true},
      {"sauce X.dat", 1, false},
      {"build out.dat X.ans", 1, false},
      {"build out.dat --from X.dat", 1, false},
      {"extract X.dat 1 -o out.bin", 1, false},
      {"render X.dat 1 -o out.png", 1, false},
      {"render X.ans -o out.png", 1, false},
      {"render ok.ans --font X.dat -o out.png", 1, false},
      {"extract ok.dat 1 --font X.dat -o out.png", 1, false},
      {"crunch X.ans -o out.crunch", 1, false},
      {"uncrunch X.dat -o out.bin", 1, false},
      {"text X.dat 1", 1, false},
      {"grep x X.dat", 2, true},
      {"sheet X.dat -o out.png", 1, true},
      {"site X.dat -o out.dat", 1, true},
  };
  for (const Bad& b : bad) {
    for (const Command& c : commands) {
      if (c.takes_folder && std::string(b.name) == "dir") continue;
      std::string command = c.line;
      for (size_t at; (at = command.find('X')) != std::string::npos;)
        command.replace(at, 1, b.name);
      SCOPED_TRACE(command);
      // Bounded: a command that waited on the FIFO or read /dev/zero would be stopped here.
      const Outcome run = CallBounded(command + " 2>&1");
      EXPECT_EQ(run.status, c.status) << run.output;
      EXPECT_NE(run.output.find(b.message), std::string::npos) << run.output;
      EXPECT_FALSE(fs::exists(dir_ / "out.dat") || fs::exists(dir_ / "out.bin") ||
                   fs::exists(dir_ / "out.png") || fs::exists(dir_ / "out.crunch"));
    }
  }
  // Standard input is read only up to the size limit.
  for (const char* command :
       {"list -", "sauce -", "uncrunch - -o out.bin", "build out.dat --from -"}) {
    const Outcome run = CallBounded(std::string(command) + " < /dev/zero 2>&1");
    EXPECT_EQ(run.status, 1) << command << ": " << run.output;
    EXPECT_NE(run.output.find("-: is too large"), std::string::npos) << run.output;
  }
}

TEST_F(EmagDat, DashIsAStandardStreamWhereTheDataIsOne) {
  Write("s.bin", Cells(3, 'x', 0x1e));
  Write("s.dat", Record("one", 320));
  ASSERT_EQ(Call("crunch s.bin -o s.crunch").status, 0);
  struct Case {
    const char* to_stdout;  // a command writing to standard output
    const char* to_file;    // the same, writing `file`
    const char* file;
  };
  const Case cases[] = {
      {"crunch s.bin -o -", "crunch s.bin -o out", "out"},
      {"uncrunch - -o - < s.crunch", "uncrunch s.crunch -o out", "out"},
      {"extract s.dat 1 -o -", "extract s.dat 1 -o out", "out"},
      {"render s.bin -o -", "render s.bin -o out.png", "out.png"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.to_stdout);
    const Outcome streamed = Call(c.to_stdout, "2>/dev/null");
    ASSERT_EQ(streamed.status, 0);
    ASSERT_EQ(Call(std::string(c.to_file) + " --force").status, 0);
    EXPECT_EQ(streamed.output, Read(c.file));
    EXPECT_FALSE(fs::exists(dir_ / "-"));
  }
  Outcome run = Call("list - < s.dat");
  EXPECT_EQ(run.status, 0);
  EXPECT_NE(run.output.find("-: 1 record"), std::string::npos) << run.output;

  Write("items.list", "s.bin\n");
  run = Call("build - s.bin");
  EXPECT_EQ(run.status, 2) << "a DAT file is built in place, never streamed";
  EXPECT_NE(run.output.find("standard output"), std::string::npos) << run.output;
  ASSERT_EQ(Call("build listed.dat --from - < items.list").status, 0);
  EXPECT_NE(Call("list listed.dat --json").output.find("\"title\": \"s\""), std::string::npos);
  for (const char* command : {"render - -o out.png", "check -"}) {
    EXPECT_EQ(Call(std::string(command) + " < s.bin").status, 2) << command;
  }
}

TEST_F(EmagDat, CrunchRefusesWhatTheReadersDecoderCannotTake) {
  struct Case {
    const char* what;
    std::string cells;
    const char* refusal;  // nullptr: crunched
  };
  const Case cases[] = {
      {"the window's 204 rows", Cells(204, 'x', 0x1e), nullptr},
      {"a row more", Cells(205, 'x', 0x1e), "205 rows; the reader's text window holds 204"},
      // A control character in a colour unlike its neighbour's: six bytes a cell.
      {"a stream past 64 KB", Cells(204, '\x01', 0x00, true), "at most 65535"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Write("in.bin", c.cells);
    const Outcome run = Call("crunch in.bin -o out.crunch --force");
    if (c.refusal == nullptr) {
      EXPECT_EQ(run.status, 0) << run.output;
      ASSERT_EQ(Call("uncrunch out.crunch -o back.bin --force").status, 0);
      EXPECT_EQ(Read("back.bin"), c.cells);
    } else {
      EXPECT_EQ(run.status, 1);
      EXPECT_NE(run.output.find(c.refusal), std::string::npos) << run.output;
      EXPECT_FALSE(fs::exists(dir_ / "out.crunch"));
    }
    fs::remove(dir_ / "out.crunch");
  }
}

TEST_F(EmagDat, RenderNeverWritesOverItsFont) {
  Write("a.ans", "A");
  Write("font.bin", std::string(4096, '\x55'));
  for (const char* args : {"render a.ans --font font.bin -o font.bin --force",
                           "render a.ans --font ./font.bin -o font.bin --force",
                           "render a.ans --font=font.bin -o ./font.bin --force"}) {
    const Outcome run = Call(args);
    EXPECT_EQ(run.status, 2) << args;
    EXPECT_NE(run.output.find("is also an input"), std::string::npos) << run.output;
  }
  EXPECT_EQ(Read("font.bin"), std::string(4096, '\x55'));
}

// Starts `emag-dat build out.dat --from -` in `dir` with its standard input a pipe; the build
// waits on it with its temporary file open. Returns the pid and the pipe's writing end.
std::pair<pid_t, int> StartBuildReadingAPipe(const fs::path& dir) {
  int fds[2];
  if (::pipe(fds) != 0) return {-1, -1};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(fds[0], STDIN_FILENO);
    ::close(fds[0]);
    ::close(fds[1]);
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    if (::chdir(dir.c_str()) != 0) ::_exit(127);
    ::execl(EMAG_DAT_PATH, "emag-dat", "build", "out.dat", "--from", "-",
            static_cast<char*>(nullptr));
    ::_exit(127);
  }
  ::close(fds[0]);
  return {pid, fds[1]};
}

// The hidden files in `dir`: an output's temporary files.
std::vector<std::string> Hidden(const fs::path& dir) {
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(dir)) {
    const std::string name = e.path().filename().string();
    if (name[0] == '.') names.push_back(name);
  }
  return names;
}

// Waits until the build has made its temporary file; false if it never came.
bool WaitForTemporary(const fs::path& dir) {
  for (int i = 0; i < 30000; ++i) {
    if (!Hidden(dir).empty()) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  return false;
}

TEST_F(EmagDat, AnInterruptedBuildRemovesItsTemporaryFile) {
  for (const int sig : {SIGINT, SIGTERM, SIGHUP}) {
    SCOPED_TRACE(sig);
    const auto [pid, writer] = StartBuildReadingAPipe(dir_);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(WaitForTemporary(dir_));
    ASSERT_EQ(::kill(pid, sig), 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ::close(writer);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig) << "dies of the signal";
    EXPECT_EQ(Hidden(dir_), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(dir_ / "out.dat"));
  }
}

TEST_F(EmagDat, AKilledBuildsLeftOverIsToldAsSuch) {
  const auto [pid, writer] = StartBuildReadingAPipe(dir_);
  ASSERT_GT(pid, 0);
  ASSERT_TRUE(WaitForTemporary(dir_));
  ::kill(pid, SIGKILL);
  ::waitpid(pid, nullptr, 0);
  ::close(writer);
  const std::vector<std::string> left = Hidden(dir_);
  ASSERT_EQ(left.size(), 1u);
  EXPECT_TRUE(IsLeftOverTemporary(left[0])) << left[0];
  Write(".out.dat.notes", "a hidden file of the user's own");
  EXPECT_FALSE(IsLeftOverTemporary(".out.dat.notes"));

  Write("a.ans", "A");
  Outcome run = Call("build out.dat a.ans");
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find(left[0] + ": note: a temporary file left by an emag-dat run"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.output.find(".out.dat.notes"), std::string::npos) << run.output;
  Write("misc.dat", Record("intro", 4000));  // a folder with none of the six is no issue
  run = Call("check .");
  EXPECT_NE(run.output.find(left[0] + ": note: "), std::string::npos) << run.output;
}

TEST_F(EmagDat, CheckOfAFolderGoesOnPastEntriesItCannotRead) {
  fs::create_directory(dir_ / "issue");
  Write("issue/misc.dat", Record("intro", 4000) + Record("exit", 4000));
  ASSERT_EQ(::mkfifo((dir_ / "issue/top20.dat").c_str(), 0644), 0);
  fs::create_directory(dir_ / "issue/about.dat");
  fs::create_symlink("loop-b.dat", dir_ / "issue/loop-a.dat");
  fs::create_symlink("loop-a.dat", dir_ / "issue/loop-b.dat");
  Write("issue/zz-last.dat", Record("x", 160) + "junk");
  const Outcome run = CallBounded("check issue 2>&1");
  EXPECT_EQ(run.status, 1) << run.output;
  for (const char* line : {"issue/top20.dat: is a FIFO, not a regular file",
                           "issue/about.dat: is a directory, not a regular file",
                           "issue/loop-a.dat: cannot be read: Too many levels of symbolic links",
                           "issue/loop-b.dat: cannot be read:", "issue/zz-last.dat: error: ",
                           "issue/intrface.dat: warning: missing"}) {
    EXPECT_NE(run.output.find(line), std::string::npos) << line << "\n" << run.output;
  }
  EXPECT_EQ(run.output.find("top20.dat: warning: missing"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace emag::dat
