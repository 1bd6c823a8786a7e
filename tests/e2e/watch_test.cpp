// Live preview on virtual time: the real program under the run loop with its issue built from
// a manifest, a source changed in the middle of the run, and the run started over on the new
// files with its keys replayed, against a fresh headless run of the same keys on those files.
#include "src/app/watch.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "src/driver/program.h"
#include "src/host/common/final_screen.h"
#include "src/host/common/run_loop.h"
#include "src/host/common/script.h"
#include "src/host/headless/headless_host.h"
#include "tests/e2e/harness.h"

namespace e2e {
namespace {

using emag::host::DeliveredKey;

constexpr uint16_t kEnter = 0x1C0D;
constexpr uint16_t kDown = 0x5000;

// A host on a clock that moves only while the loop waits, whose test acts at given boundaries
// of the run.
class VirtualHost : public emag::host::RealTimeHost {
 public:
  int64_t NowUs() override { return now_us; }
  void WaitUntil(int64_t until_us, bool) override {
    if (loop.replaying()) waited_in_replay = true;
    now_us = until_us;
  }
  void ReadInput() override {}
  void Present(const emag::pc::Machine* machine, uint64_t, const emag::host::LineSet&) override {
    if (machine != nullptr && loop.replaying()) shown_in_replay = true;
  }
  void AtBoundary(emag::pc::Machine&, uint64_t frame) override {
    // Each act once: a machine that starts over does not type the keys again.
    const auto act = at.find(frame);
    if (act == at.end()) return;
    const std::function<void()> todo = std::move(act->second);
    at.erase(act);
    todo();
  }
  void ShowStatus(const std::string& line) override { statuses.push_back(line); }

  int64_t now_us = 0;
  std::map<uint64_t, std::function<void()>> at;
  std::vector<std::string> statuses;
  bool waited_in_replay = false;
  bool shown_in_replay = false;
  emag::host::RunLoop loop{*this};
};

// What the screen shows, in its colours.
std::string ScreenText(const emag::pc::Machine& machine) {
  return emag::host::FinalScreenText(machine, true);
}

// The first screen row that shows a row of the article (below the viewer's header).
std::string FirstArticleRow(const emag::pc::Machine& machine) {
  for (const std::string& line : Lines(emag::host::FinalScreenText(machine, false))) {
    if (line.find(" row ") != std::string::npos) return line;
  }
  return "";
}

struct Edit {
  uint64_t frame;
  std::string article_word;  // the article's rows anew with this word; "": the manifest
  std::string manifest;
};

struct Case {
  const char* name;
  std::vector<Edit> edits;
  int restarts;               // how many times the run starts over
  const char* first_row;      // the article's first row on screen at the end
  const char* status_at_end;  // a part of the last status line; "": it is empty
};

constexpr char kError[] = "issue.txt:4: error: ";

// The reader opens the article and scrolls down, before the edits and after them: at the
// end the screen is the one a fresh headless run of the whole key log shows on the files of
// the last good build.
TEST(Watch, ARebuildReplaysTheKeysToTheSameScreenAsAFreshRunOnTheNewFiles) {
  const std::string broken =
      "[misc.dat]\nintro = intro.txt\nexit = small.txt\nno equals sign here\n";
  // A title the drop-down cuts short: a warning of the checks, and the build goes on.
  const std::string long_title =
      "[misc.dat]\nintro = intro.txt\nexit = small.txt\n"
      "[intrface.dat]\nfirst = menu.txt\nsecond = menu.txt\n"
      "[int-art.dat]\nthe longest article = article.txt\n"
      "[bbs-pack.dat]\nb = small.txt\n[top20.dat]\nt = small.txt\n[about.dat]\na = small.txt\n";
  const Case cases[] = {
      {"an article changed", {{600, "changed", ""}}, 1, "changed row 31", ""},
      {"a build error keeps the last good build", {{600, "", broken}}, 0, "article row 31", kError},
      {"an error, then its fix with the article changed",
       {{580, "", broken}, {600, "changed", ""}},
       1,
       "changed row 31",
       ""},
      {"a check's warning",
       {{600, "", long_title}},
       1,
       "article row 31",
       "issue.txt:8: warning: int-art.dat: the drop-down shows the first 16 characters"},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    TempDir dir;
    WriteManifestIssue(dir, "article");
    std::string error;
    std::ostringstream messages;
    std::unique_ptr<emag::app::IssueWatch> watch =
        emag::app::IssueWatch::Open(dir / "issue.txt", {}, &messages, error);
    ASSERT_TRUE(watch) << error;

    VirtualHost host;
    host.loop.WatchIssue(watch.get());
    const auto type = [&host](uint16_t word) {
      return [&host, word] { host.loop.KeyTyped(word); };
    };
    host.at[300] = type(kEnter);
    host.at[400] = type(kEnter);
    host.at[500] = [&host] {
      host.loop.KeyTyped(kDown);
      host.loop.KeyTyped(kDown);
    };
    for (const Edit& edit : test_case.edits) {
      host.at[edit.frame] = [&dir, edit] {
        if (edit.article_word.empty()) {
          std::ofstream(dir / "issue.txt", std::ios::binary | std::ios::trunc) << edit.manifest;
        } else {
          WriteManifestIssue(dir, edit.article_word);
        }
      };
    }
    host.at[650] = type(kDown);
    constexpr uint64_t kEnd = 720;
    host.at[kEnd] = [&host] { host.loop.Stop(0); };
    int restarts = -1;
    const std::function<void(emag::pc::Machine&)> program = [&](emag::pc::Machine& machine) {
      ++restarts;
      emag::driver::RunProgram(machine, *watch->frame());
    };
    std::unique_ptr<emag::pc::Machine> machine;
    emag::host::RunRestarting(host.loop, watch->config(), program, machine);
    ASSERT_EQ(machine->frame(), kEnd);
    EXPECT_EQ(restarts, test_case.restarts);
    EXPECT_FALSE(host.waited_in_replay);
    EXPECT_FALSE(host.shown_in_replay);
    const std::string real_time = ScreenText(*machine);
    EXPECT_EQ(FirstArticleRow(*machine), test_case.first_row);
    // Every build's problems are told, the last one's on the status line.
    const bool error_told = test_case.edits.front().manifest == broken;
    EXPECT_EQ(messages.str().find(kError) != std::string::npos, error_told) << messages.str();
    ASSERT_FALSE(host.statuses.empty());
    if (*test_case.status_at_end != '\0') {
      EXPECT_NE(host.statuses.back().find(test_case.status_at_end), std::string::npos)
          << host.statuses.back();
    } else {
      EXPECT_EQ(host.statuses.back(), "");
    }

    const std::vector<DeliveredKey>& log = host.loop.key_log();
    ASSERT_EQ(log.size(), 5u);
    emag::host::headless::HeadlessOptions options;
    options.script = emag::host::ParseScript(emag::host::KeyLogScript(log) +
                                             " wait:" + std::to_string(kEnd - log.back().frame))
                         .words;
    options.final_screen = false;
    std::ostringstream out;
    std::ostringstream err;
    emag::host::headless::HeadlessHost fresh(watch->config(), options, out, err);
    fresh.Run([&](emag::pc::Machine& m) { emag::driver::RunProgram(m, *watch->frame()); });
    EXPECT_EQ(fresh.machine().frame(), kEnd);
    EXPECT_EQ(ScreenText(fresh.machine()), real_time);
  }
}

// An issue whose first build fails is not opened: each problem on standard error at its line,
// then why, and status 1, before any host starts.
TEST(Watch, AFirstBuildThatFailsOpensNothing) {
  TempDir dir;
  WriteManifestIssue(dir, "article");
  std::ofstream(dir / "issue.txt", std::ios::app) << "[nowhere.dat]\n";
  fs::remove(dir / "article.txt");
  const RunResult run = RunInProcess({"--watch", "--terminal", dir.str()});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "");
  const std::vector<std::string> lines = Lines(run.err);
  ASSERT_GE(lines.size(), 3u) << run.err;
  const std::string manifest = (dir / "issue.txt").string();
  EXPECT_EQ(lines[0].rfind(manifest + ":15: error: unknown section [nowhere.dat]", 0), 0u)
      << run.err;
  EXPECT_EQ(lines[1].rfind(manifest + ":8: error: ", 0), 0u) << run.err;
  EXPECT_NE(lines[1].find("article.txt"), std::string::npos) << run.err;
  // The first of them says why, with how many more there are.
  EXPECT_EQ(lines.back().rfind("emag: " + manifest + ":15: error: ", 0), 0u) << lines.back();
  EXPECT_NE(lines.back().find("(and 1 more)"), std::string::npos) << lines.back();
}

}  // namespace
}  // namespace e2e
