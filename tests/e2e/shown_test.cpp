// What the program says it shows, on whole headless runs of the real program: the value at each
// screen, the order in which values come, and runs whose frames and dumps the observer leaves
// byte for byte as they are without it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <sstream>

#include "src/app/run.h"
#include "src/driver/program.h"
#include "tests/e2e/menu_fixtures.h"

namespace e2e {
namespace {

using emag::driver::Screen;
using emag::driver::Shown;

class Recorder : public emag::driver::ShownObserver {
 public:
  void Showing(const Shown& shown) override { seen.push_back(shown); }
  std::vector<Shown> seen;
};

// A headless run of `keys` in `dir` whose program tells `observer` (none: null).
RunResult RunObserved(const TempDir& dir, const std::string& keys,
                      emag::driver::ShownObserver* observer) {
  std::ostringstream out;
  std::ostringstream err;
  RunResult result;
  result.status =
      emag::app::RunCommandLine(HeadlessArguments(dir, keys),
                                emag::app::ProgramEntry([observer](emag::pc::Machine& machine,
                                                                   const emag::driver::Frame& frame,
                                                                   emag::driver::ShownObserver&) {
                                  emag::driver::RunProgram(machine, frame, observer);
                                }),
                                out, err, false);
  result.out = out.str();
  result.err = err.str();
  return result;
}

void WriteIssue(const TempDir& dir) {
  WriteInterfaces(dir);
  WriteDat(dir / "int-art.dat", {{"|0Efirst |0Fstory", Article(50)}, {"second", Article(3)}});
  WriteDat(dir / "bbs-pack.dat", {{"pack one", Article(2)}, {"|0Cred|0Fwhite", Article(2)}});
}

struct ScreenCase {
  const char* name;
  std::string keys;
  Shown expected;
};

TEST(Shown, EachScreenAsTheRunLeavesIt) {
  Shown intro;
  intro.screen = Screen::kIntro;

  Shown menus;
  menus.screen = Screen::kMenus;
  menus.menu = 2;
  menus.item = 2;
  menus.item_count = 2;
  menus.menu_title = "bbs/pack revuz";
  menus.item_title = "redwhite";

  Shown viewer;
  viewer.screen = Screen::kViewer;
  viewer.menu = 1;
  viewer.item = 1;
  viewer.item_count = 2;
  viewer.menu_title = "intvuz/artiklz";
  viewer.item_title = "first story";
  viewer.article_title = "first story";
  viewer.top_row = 20;
  viewer.rows = 50;

  Shown moving = viewer;
  moving.top_row = 0;
  moving.velocity = 2;

  // Up from item 1 of a menu of two wraps to the last; Esc in the viewer is back at the menus.
  Shown back = menus;
  back.menu = 1;
  back.item = 2;
  back.menu_title = "intvuz/artiklz";
  back.item_title = "second";

  Shown exit = back;
  exit.screen = Screen::kExit;

  const ScreenCase cases[] = {
      {"intro", "wait:100", intro},
      {"menus", std::string(kToMenus) + "right down wait:4", menus},
      {"viewer", std::string(kToMenus) + "enter wait:10 pgdn wait:4", viewer},
      {"viewer moving", std::string(kToMenus) + "enter wait:10 down down wait:4", moving},
      {"back from the viewer", std::string(kToMenus) + "enter wait:10 esc wait:10 up wait:4", back},
      {"exit", std::string(kToMenus) + "up wait:4 esc wait:end", exit},
  };
  for (const ScreenCase& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    WriteIssue(dir);
    Recorder recorder;
    const RunResult run = RunObserved(dir, c.keys, &recorder);
    ASSERT_FALSE(recorder.seen.empty()) << run.err;
    const Shown& last = recorder.seen.back();
    EXPECT_EQ(emag::driver::ScreenName(last.screen), emag::driver::ScreenName(c.expected.screen));
    EXPECT_EQ(last.menu, c.expected.menu);
    EXPECT_EQ(last.item, c.expected.item);
    EXPECT_EQ(last.menu_title, c.expected.menu_title);
    EXPECT_EQ(last.item_title, c.expected.item_title);
    EXPECT_EQ(last.article_title, c.expected.article_title);
    EXPECT_EQ(last.top_row, c.expected.top_row);
    EXPECT_EQ(last.rows, c.expected.rows);
    EXPECT_EQ(last.item_count, c.expected.item_count);
    EXPECT_EQ(last.velocity, c.expected.velocity);
  }
}

TEST(Shown, ComesOnlyWhenItChangesAndInTheOrderShown) {
  TempDir dir;
  WriteIssue(dir);
  Recorder recorder;
  // F2 and an empty key change nothing that is reported; the scroll moves the top row.
  RunObserved(dir,
              std::string(kToMenus) +
                  "f2 wait:4 a wait:4 enter wait:10 down down wait:40 "
                  "esc wait:10 esc wait:end",
              &recorder);
  ASSERT_GE(recorder.seen.size(), 5u);
  for (size_t i = 1; i < recorder.seen.size(); ++i) {
    EXPECT_FALSE(recorder.seen[i] == recorder.seen[i - 1]) << "value " << i << " repeated";
  }
  std::vector<std::string> screens;
  for (const Shown& shown : recorder.seen) {
    const std::string name(emag::driver::ScreenName(shown.screen));
    if (screens.empty() || screens.back() != name) screens.push_back(name);
  }
  EXPECT_EQ(screens, (std::vector<std::string>{"intro", "menus", "viewer", "menus", "exit"}));
  // The viewer's rows come in order as the view moves down, one row at a time, and its motion
  // in steps of one scan line a frame, a key each.
  int previous = 0;
  int velocity = 0;
  for (const Shown& shown : recorder.seen) {
    if (shown.screen != Screen::kViewer) continue;
    EXPECT_TRUE(shown.top_row == previous || shown.top_row == previous + 1) << shown.top_row;
    EXPECT_LE(std::abs(shown.velocity - velocity), 1);
    previous = shown.top_row;
    velocity = shown.velocity;
  }
  EXPECT_GT(previous, 0);
  EXPECT_EQ(velocity, 2);
}

TEST(Shown, LeavesEveryDumpAsItIsWithoutAnObserver) {
  const std::string keys = std::string(kToMenus) +
                           "mem:menus state:menus.json right down enter wait:10 pgdn wait:6 "
                           "shot:viewer.png mem:viewer esc wait:10 esc wait:end mem:end "
                           "state:end.json";
  TempDir with;
  TempDir without;
  WriteIssue(with);
  WriteIssue(without);
  Recorder recorder;
  const RunResult observed = RunObserved(with, keys, &recorder);
  const RunResult plain = RunObserved(without, keys, nullptr);
  EXPECT_FALSE(recorder.seen.empty());
  EXPECT_EQ(observed.status, plain.status);
  EXPECT_EQ(observed.out, plain.out);
  for (const char* name : {"menus", "menus.json", "viewer.png", "viewer", "end", "end.json"}) {
    EXPECT_EQ(ReadBytes((with / name).string()), ReadBytes((without / name).string())) << name;
  }
}

}  // namespace
}  // namespace e2e
