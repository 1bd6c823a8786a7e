// Whole runs of the emag executable in a window under Xvfb, on DAT files built here: the window
// shows a screen at rest exactly as a headless run renders it, in a window and full screen, in
// the monitor's shape, and its screenshots; how the window ends; no display.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "src/common/png/png_file.h"
#include "src/host/sdl/layout.h"
#include "src/host/sdl/screenshot.h"
#include "tests/e2e/harness.h"
#include "tests/e2e/menu_fixtures.h"
#include "tests/host/sdl/x_session.h"
#include "tests/support/ci.h"

namespace emag::host::sdl::testing {
namespace {

using namespace std::chrono_literals;

// Where a picture may differ from the headless frame: the cursor's cell at the exit screen
// (column 1, row 24), whose blink phase depends on when the program ended. In frame pixels.
struct Mask {
  Rect area;
  bool Covers(int x, int y) const {
    return x >= area.x && x < area.x + area.width && y >= area.y && y < area.y + area.height;
  }
};

// The share of pixels of `picture` (width x height) off from `expected` by more than
// `tolerance` in some channel; pixels under `mask` (scaled by `width / 720`, `height / 400`)
// are not counted.
double Mismatch(const std::vector<uint32_t>& picture, const std::vector<uint32_t>& expected,
                int width, int height, int tolerance, const Mask& mask = {}) {
  if (picture.size() != expected.size() || picture.size() != size_t(width) * size_t(height)) {
    return 1;
  }
  size_t off = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (mask.Covers(x * pc::Frame::kWidth / width, y * pc::Frame::kHeight / height)) continue;
      const uint32_t a = picture[size_t(y) * size_t(width) + size_t(x)];
      const uint32_t b = expected[size_t(y) * size_t(width) + size_t(x)];
      for (int shift = 0; shift <= 16; shift += 8) {
        if (std::abs(int(a >> shift & 0xFF) - int(b >> shift & 0xFF)) > tolerance) {
          ++off;
          break;
        }
      }
    }
  }
  return double(off) / double(picture.size());
}

// `capture`'s pixels inside `rect`.
std::vector<uint32_t> Crop(const Capture& capture, const Rect& rect) {
  std::vector<uint32_t> pixels;
  for (int y = rect.y; y < rect.y + rect.height; ++y) {
    for (int x = rect.x; x < rect.x + rect.width; ++x) {
      pixels.push_back(capture.pixels[size_t(y) * size_t(capture.width) + size_t(x)]);
    }
  }
  return pixels;
}

// The share of a menu screen's pixels that its pulsing title may change.
constexpr double kPulsingShare = 0.05;

class EmagWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!session_.Start()) EMAG_SKIP_UNLESS_CI("no Xvfb here");
  }

  Child Start(std::vector<std::string> options) {
    options.insert(options.begin(), {EMAG_EXECUTABLE, "--data-dir", dir_.str()});
    return session_.Launch(options, dir_.str());
  }

  // emag in a window of the screen's own 720x400 pixels, at a whole scale and no aspect change,
  // with `more` options after those.
  Child StartUnscaled(const std::vector<std::string>& more = {}) {
    std::vector<std::string> options = {"--aspect", "off",     "--size",
                                        "720x400",  "--scale", "integer"};
    options.insert(options.end(), more.begin(), more.end());
    return Start(std::move(options));
  }

  // Past the intro, which waits for a key, to the menus as a headless run shows them; they never
  // rest (the open menu's title pulses), so a few pixels may differ.
  void ToMenus(unsigned long window) {
    ASSERT_TRUE(session_.Keys(window, "space"));
    ASSERT_TRUE(WaitFor(window, Headless(std::string(e2e::kToMenus) + "shot:headless.png").pixels,
                        {}, 0, kPulsingShare));
  }

  // The frame a headless run of `keys` on the same files shows at its shot.
  common::Image Headless(const std::string& keys) {
    const e2e::RunResult run = e2e::RunEmag(e2e::HeadlessArguments(dir_, keys));
    EXPECT_TRUE(run.status == 0 || run.status == 3) << run.err;
    std::optional<common::Image> image = common::ReadPng(dir_ / "headless.png");
    EXPECT_TRUE(image) << run.err;
    if (!image) return {};
    // A frame of one colour would match a blank window as well.
    const auto& pixels = image->pixels;
    EXPECT_NE(std::count(pixels.begin(), pixels.end(), pixels.front()), long(pixels.size()));
    return *image;
  }

  // Waits until `window` shows `expected` in `rect` (the whole window when empty), each channel
  // within `tolerance`, on all pixels but a share of at most `max_off`: a screen at rest
  // settles there.
  std::optional<Capture> WaitFor(unsigned long window, const std::vector<uint32_t>& expected,
                                 Rect rect, int tolerance, double max_off, const Mask& mask = {}) {
    for (int i = 0; i < 150; ++i) {
      session_.ServeWindowManagerRequests();
      std::optional<Capture> capture = session_.Grab(window);
      if (capture) {
        const Rect area = rect.width ? rect : Rect{0, 0, capture->width, capture->height};
        if (area.x + area.width <= capture->width && area.y + area.height <= capture->height &&
            Mismatch(Crop(*capture, area), expected, area.width, area.height, tolerance, mask) <=
                max_off) {
          return capture;
        }
      }
      std::this_thread::sleep_for(50ms);
    }
    ADD_FAILURE() << "the window never showed the expected picture";
    return std::nullopt;
  }

  // Holds Tab down (xdotool keydown) or lets it go.
  bool HoldTab(bool down) const {
    const std::string command =
        "DISPLAY=" + session_.display() + " xdotool " + (down ? "keydown" : "keyup") + " Tab";
    return std::system(command.c_str()) == 0;
  }

  // Opens the article from the menus and sets it scrolling at full speed; the frame a headless
  // run shows at its end.
  common::Image OpenScrollingArticle(unsigned long window) {
    const std::string opened = std::string(e2e::kToMenus) + "enter wait:60";
    const common::Image end = Headless(opened + " down down down down wait:3000 shot:headless.png");
    EXPECT_TRUE(session_.Keys(window, "Return"));
    EXPECT_TRUE(WaitFor(window, Headless(opened + " shot:headless.png").pixels, {}, 0, 0));
    EXPECT_TRUE(session_.Keys(window, "Down Down Down Down"));
    return end;
  }

  // The window's title, which names the issue by its folder's name, then `rest`.
  std::string Titled(const std::string& rest = "") const {
    return "emag - " + dir_.path().filename().string() + (rest.empty() ? "" : " - " + rest);
  }

  bool TitleBecomes(unsigned long window, const std::string& title) {
    for (int i = 0; i < 100 && session_.Title(window) != title; ++i) {
      std::this_thread::sleep_for(50ms);
    }
    return session_.Title(window) == title;
  }

  // Declared first, removed last: the session stops the programs that write into it.
  e2e::TempDir dir_;
  XSession session_;
};

// The number of samples (frames) of an MP4 file: its sample size box's count.
uint32_t Mp4Samples(const std::string& mp4) {
  const size_t at = mp4.find("stsz");
  if (at == std::string::npos || at + 16 > mp4.size()) return 0;
  uint32_t count = 0;
  for (size_t i = at + 12; i < at + 16; ++i) count = count << 8 | uint8_t(mp4[i]);
  return count;
}

// Holding Tab runs the machine as fast as it goes: an article that takes 23 s to scroll to its
// end at full speed (6,400 scan lines, 4 a frame) reaches its end, at rest as a headless run
// leaves it, while Tab is held.
TEST_F(EmagWindow, HoldingTabFastForwards) {
  e2e::WriteInterfaces(dir_);
  e2e::WriteDat(dir_ / "int-art.dat", {{"article", e2e::Article(400)}});
  const Child child = StartUnscaled();
  const unsigned long window = session_.FindWindow(10s);
  ASSERT_NE(window, 0u);
  ASSERT_NO_FATAL_FAILURE(ToMenus(window));
  const common::Image end = OpenScrollingArticle(window);
  ASSERT_TRUE(HoldTab(true));
  const bool reached = WaitFor(window, end.pixels, {}, 0, 0).has_value();
  ASSERT_TRUE(HoldTab(false));
  EXPECT_TRUE(reached) << "the end of the article while Tab was held";
  session_.Close(window);
  EXPECT_EQ(WaitExit(child, 5s), 0) << ErrorOutput(child);
}

// The pointer, with square pixels at 720x400 (a cell is 9x16 pixels): a click on the intro passes
// it, on a menu's title opens that menu, on an item opens it (the shorter way round), on the
// viewer's header goes back; a fast drag up an article scrolls it at full speed to its end. Each
// leaves the window showing what a headless run of the same keys shows.
TEST_F(EmagWindow, ClicksAndADragAreTheKeysOfWhereTheyLand) {
  e2e::WriteInterfaces(dir_);
  e2e::WriteDat(dir_ / "int-art.dat", {{"article", e2e::Article(60)}});
  e2e::WriteDat(dir_ / "bbs-pack.dat",
                {{"one", e2e::Article(2)}, {"two", e2e::Article(2)}, {"three", e2e::Article(30)}});
  const Child child = StartUnscaled();
  const unsigned long window = session_.FindWindow(10s);
  ASSERT_NE(window, 0u);
  // The pointer comes in from off the window first, as a hand's does: a window that maps under
  // a pointer standing still may not know yet that the pointer is over it.
  const auto click = [&](int column, int row) {
    return session_.Pointer(window, "mousemove 0 0 mousemove --window %1 " +
                                        std::to_string(column * 9 + 4) + " " +
                                        std::to_string(row * 16 + 8) + " click 1");
  };
  const auto shows = [&](const std::string& keys, double max_off) {
    return WaitFor(window, Headless(keys + " shot:headless.png").pixels, {}, 0, max_off)
        .has_value();
  };
  const std::string menus = e2e::kToMenus;
  ASSERT_TRUE(click(40, 12));
  ASSERT_TRUE(shows(menus, kPulsingShare)) << "the intro passed";
  ASSERT_TRUE(click(25, 0));
  ASSERT_TRUE(shows(menus + "right wait:10", kPulsingShare)) << "menu 2 open";
  // Item 3 of three from item 1: one Up, round the end.
  ASSERT_TRUE(click(25, 4));
  ASSERT_TRUE(shows(menus + "right up enter wait:60", 0)) << "item 3 open";
  ASSERT_TRUE(click(10, 22));
  ASSERT_TRUE(shows(menus + "right up enter wait:60 esc wait:20", kPulsingShare))
      << "back at the menus";
  ASSERT_TRUE(click(5, 0));
  ASSERT_TRUE(click(5, 2));
  ASSERT_TRUE(shows(menus + "enter wait:60", 0)) << "the article open";
  ASSERT_TRUE(session_.Pointer(window,
                               "mousemove --window %1 300 300 mousedown 1 sleep 0.05 "
                               "mousemove --window %1 300 250 sleep 0.05 "
                               "mousemove --window %1 300 200 sleep 0.05 "
                               "mousemove --window %1 300 150 mouseup 1"));
  ASSERT_TRUE(shows(menus + "enter wait:60 down down down down wait:1000", 0))
      << "the article's end, at rest";
  // A click outside the drop-down is Esc: the exit screen.
  ASSERT_TRUE(click(10, 22));
  ASSERT_TRUE(click(70, 20));
  session_.Close(window);
  EXPECT_EQ(WaitExit(child, 5s), 0) << ErrorOutput(child);
}

// Started from a file manager on a pack, the window lists its issues: Down and Enter, or a click
// on one, opens it in a window of its own; a damaged archive is said in the window, and Esc
// leaves with the status the message calls for; a folder dropped on either window opens.
TEST_F(EmagWindow, FromAFileManagerAPackIsAListToChooseFromAndAProblemIsShown) {
  for (const char* issue : {"one", "two"}) {
    std::filesystem::create_directory(dir_ / issue);
    e2e::WriteDat(dir_ / issue / "intrface.dat",
                  {{"interface", e2e::ScreenPayload(24, issue[0], 0x1E)}});
  }
  const auto window_titled = [&](const std::string& title) -> unsigned long {
    for (int i = 0; i < 100; ++i) {
      const unsigned long window = session_.FindWindow(100ms);
      if (window != 0 && session_.Title(window) == title) return window;
      std::this_thread::sleep_for(50ms);
    }
    return 0;
  };
  const std::string pack_title = "emag - " + dir_.str();
  {
    const Child child = Start({"--from-desktop"});
    unsigned long window = window_titled(pack_title);
    ASSERT_NE(window, 0u) << ErrorOutput(child);
    ASSERT_TRUE(session_.Keys(window, "Down Return"));
    window = window_titled("emag - two");
    ASSERT_NE(window, 0u) << ErrorOutput(child);
    // A folder dropped on the magazine's window opens in its place.
    ASSERT_TRUE(session_.DropFile(window, (dir_ / "one").string()));
    window = window_titled("emag - one");
    ASSERT_NE(window, 0u) << ErrorOutput(child);
    session_.Close(window);
    EXPECT_EQ(WaitExit(child, 5s), 0) << ErrorOutput(child);
  }
  {
    const Child child = Start({"--from-desktop", "--aspect", "off", "--size", "720x400"});
    unsigned long window = window_titled(pack_title);
    ASSERT_NE(window, 0u) << ErrorOutput(child);
    // The list's first row is screen row 9; a cell is 9x16 pixels.
    ASSERT_TRUE(session_.Pointer(window, "mousemove 0 0 mousemove --window %1 100 152 click 1"));
    window = window_titled("emag - one");
    ASSERT_NE(window, 0u) << ErrorOutput(child);
    session_.Close(window);
    EXPECT_EQ(WaitExit(child, 5s), 0) << ErrorOutput(child);
  }
  {
    const std::filesystem::path bad = dir_ / "bad.zip";
    e2e::WriteBytes(bad, {'P', 'K', 3, 4, 0, 0});
    const Child child =
        session_.Launch({EMAG_EXECUTABLE, "--from-desktop", bad.string()}, dir_.str());
    const unsigned long window = window_titled("emag - " + bad.string());
    ASSERT_NE(window, 0u) << ErrorOutput(child);
    ASSERT_TRUE(session_.Keys(window, "Escape"));
    EXPECT_EQ(WaitExit(child, 5s), 1) << ErrorOutput(child);
  }
  {
    // A folder dropped on the problem screen opens in its place.
    const std::filesystem::path bad = dir_ / "bad.zip";
    const Child child =
        session_.Launch({EMAG_EXECUTABLE, "--from-desktop", bad.string()}, dir_.str());
    unsigned long window = window_titled("emag - " + bad.string());
    ASSERT_NE(window, 0u) << ErrorOutput(child);
    ASSERT_TRUE(session_.DropFile(window, (dir_ / "two").string()));
    window = window_titled("emag - two");
    ASSERT_NE(window, 0u) << ErrorOutput(child);
    session_.Close(window);
    EXPECT_EQ(WaitExit(child, 5s), 0) << ErrorOutput(child);
  }
}

// Fast-forwarding while Ctrl+F6 records: the keys still work (a second Ctrl+F6 while Tab is
// held ends the file), and the recording holds the frames shown, not the 1,600 frames and more
// that the machine ran to scroll the article.
TEST_F(EmagWindow, ARecordingWhileFastForwardingHoldsTheFramesShown) {
  e2e::WriteInterfaces(dir_);
  e2e::WriteDat(dir_ / "int-art.dat", {{"article", e2e::Article(400)}});
  const std::filesystem::path shots = dir_ / "shots";
  const Child child = StartUnscaled({"--shots", shots.string()});
  const unsigned long window = session_.FindWindow(10s);
  ASSERT_NE(window, 0u);
  ASSERT_NO_FATAL_FAILURE(ToMenus(window));
  const common::Image end = OpenScrollingArticle(window);
  ASSERT_TRUE(session_.Keys(window, "ctrl+F6"));
  ASSERT_TRUE(TitleBecomes(window, Titled("recording emag-0001.mp4"))) << session_.Title(window);
  ASSERT_TRUE(HoldTab(true));
  const bool reached = WaitFor(window, end.pixels, {}, 0, 0).has_value();
  ASSERT_TRUE(session_.Keys(window, "ctrl+F6"));
  const bool recorded = TitleBecomes(window, Titled("recorded emag-0001.mp4"));
  ASSERT_TRUE(HoldTab(false));
  EXPECT_TRUE(reached);
  ASSERT_TRUE(recorded) << session_.Title(window);
  const std::string mp4 = ReadFile((shots / "emag-0001.mp4").string());
  EXPECT_NE(mp4.find("moov"), std::string::npos);
  const uint32_t samples = Mp4Samples(mp4);
  EXPECT_GT(samples, 0u);
  EXPECT_LT(samples, 1600u);
  session_.Close(window);
  EXPECT_EQ(WaitExit(child, 5s), 0) << ErrorOutput(child);
}

TEST_F(EmagWindow, AnArticleAtRestIsTheHeadlessFrameInAWindowAndFullScreenAndTheCloseButtonEndsIt) {
  e2e::WriteInterfaces(dir_);
  e2e::WriteDat(dir_ / "int-art.dat", {{"article", e2e::Article(50)}});
  const common::Image menus = Headless(std::string(e2e::kToMenus) + "shot:headless.png");
  const common::Image article =
      Headless(std::string(e2e::kToMenus) + "enter wait:60 shot:headless.png");

  const Child child = StartUnscaled();
  const unsigned long window = session_.FindWindow(10s);
  ASSERT_NE(window, 0u);
  // The intro is black and waits for a key; the menus are up after the fades. They never rest
  // (the open menu's title pulses), so a few pixels may differ.
  ASSERT_TRUE(session_.Keys(window, "space"));
  ASSERT_TRUE(WaitFor(window, menus.pixels, {}, 0, kPulsingShare));
  ASSERT_TRUE(session_.Keys(window, "Return"));
  ASSERT_TRUE(WaitFor(window, article.pixels, {}, 0, 0));

  // Full screen on the 1280x1024 screen: one whole factor, centred, black all round.
  ASSERT_TRUE(session_.Keys(window, "alt+Return"));
  const Rect centre = PlacePicture({1280, 1024}, Aspect::kOff, Scale::kInteger).dest;
  ASSERT_EQ(centre, (Rect{280, 312, 720, 400}));
  std::vector<uint32_t> screen(1280 * 1024, 0);
  for (int y = 0; y < 400; ++y) {
    std::copy_n(article.pixels.begin() + y * 720, 720,
                screen.begin() + (centre.y + y) * 1280 + centre.x);
  }
  const auto full = WaitFor(window, screen, {}, 0, 0);
  ASSERT_TRUE(full);
  EXPECT_EQ(full->width, 1280);

  ASSERT_TRUE(session_.Keys(window, "alt+Return"));
  const auto back = WaitFor(window, article.pixels, {}, 0, 0);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 720);
  EXPECT_EQ(back->height, 400);

  session_.Close(window);
  EXPECT_EQ(WaitExit(child, 5s), 0) << ErrorOutput(child);
  EXPECT_EQ(ReadFile(child.stdout_path), "") << "closed by the user: no final screen";
}

TEST_F(EmagWindow, TheExitScreenInTheMonitorsShapeItsScreenshotsAndTheProgramsStatus) {
  e2e::WriteInterfaces(dir_);
  e2e::WriteDat(dir_ / "misc.dat", {{"intro", e2e::ScreenPayload(25, 'I', 0x1E)},
                                    {"exit", e2e::ScreenPayload(25, 'E', 0x4F)}});
  const common::Image menus = Headless("space wait:400 shot:headless.png");
  const common::Image exit = Headless("space wait:400 esc wait:end shot:headless.png");
  const Mask cursor{{0, 23 * 16, 9, 16}};
  pc::Frame frame;

  const Child child = Start({"--size", "960x720", "--shots", dir_.str()});
  const unsigned long window = session_.FindWindow(10s);
  ASSERT_NE(window, 0u);
  // The key ends the intro once it has rolled; Esc in the menus ends the program.
  ASSERT_TRUE(session_.Keys(window, "space"));
  frame.pixels = menus.pixels;
  ASSERT_TRUE(WaitFor(window, ScaleFrame(frame, {960, 720}, Scale::kSharp), {}, 4, kPulsingShare));
  ASSERT_TRUE(session_.Keys(window, "Escape"));
  frame.pixels = exit.pixels;
  // The window's filter and the screenshot's may round a step or two apart.
  const std::vector<uint32_t> shaped = ScaleFrame(frame, {960, 720}, Scale::kSharp);
  ASSERT_TRUE(WaitFor(window, shaped, {}, 4, 0.001, cursor));

  ASSERT_TRUE(session_.Keys(window, "ctrl+F5"));
  const auto raw_path = dir_ / "emag-0001.png";
  const auto shaped_path = dir_ / "emag-0001-960x720.png";
  for (int i = 0; i < 60 && session_.Title(window) == Titled(); ++i) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(session_.Title(window), Titled("emag-0001.png"));
  const auto raw = common::ReadPng(raw_path);
  const auto big = common::ReadPng(shaped_path);
  ASSERT_TRUE(raw && big);
  EXPECT_EQ(raw->width, 720);
  EXPECT_EQ(raw->height, 400);
  EXPECT_EQ(Mismatch(raw->pixels, exit.pixels, 720, 400, 0, cursor), 0);
  EXPECT_EQ(big->width, 960);
  EXPECT_EQ(big->height, 720);
  EXPECT_LT(Mismatch(big->pixels, shaped, 960, 720, 0, cursor), 0.001);

  // The final screen stays until a key; then the program's own status, and the screen's text.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(session_.FindWindow(100ms), window);
  ASSERT_TRUE(session_.Keys(window, "space"));
  EXPECT_EQ(WaitExit(child, 5s), 0) << ErrorOutput(child);
  const std::vector<std::string> lines = e2e::Lines(ReadFile(child.stdout_path));
  ASSERT_GE(lines.size(), 23u);
  EXPECT_EQ(lines[0], std::string(80, 'E'));
  EXPECT_EQ(lines[21].substr(0, 12), "- emag: a kr");
}

// Ctrl+F6 records what the window shows into the screenshots' folder, and a second Ctrl+F6
// ends the file; the title names it meanwhile, after the name the frame file gives the issue, and
// nothing stays behind under a hidden name.
TEST_F(EmagWindow, CtrlF6RecordsTheWindowIntoAWholeMp4) {
  e2e::WriteInterfaces(dir_);
  const std::string frame_ini = "name = Krond \xE2\x96\x91 Seven\n";
  e2e::WriteBytes(dir_ / "frame.ini", std::vector<uint8_t>(frame_ini.begin(), frame_ini.end()));
  e2e::WriteDat(dir_ / "int-art.dat", {{"article", e2e::Article(50)}});
  const common::Image menus = Headless(std::string(e2e::kToMenus) + "shot:headless.png");
  const std::filesystem::path shots = dir_ / "shots";
  const Child child = StartUnscaled({"--shots", shots.string()});
  const unsigned long window = session_.FindWindow(10s);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(session_.Keys(window, "space"));
  ASSERT_TRUE(WaitFor(window, menus.pixels, {}, 0, kPulsingShare));
  const auto title_becomes = [&](const std::string& title) { return TitleBecomes(window, title); };
  ASSERT_TRUE(session_.Keys(window, "ctrl+F6"));
  ASSERT_TRUE(title_becomes("emag - Krond \xE2\x96\x91 Seven - recording emag-0001.mp4"))
      << session_.Title(window);
  ASSERT_TRUE(session_.Keys(window, "Return"));
  std::this_thread::sleep_for(500ms);
  ASSERT_TRUE(session_.Keys(window, "ctrl+F6"));
  ASSERT_TRUE(title_becomes("emag - Krond \xE2\x96\x91 Seven - recorded emag-0001.mp4"))
      << session_.Title(window);

  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(shots)) {
    names.push_back(entry.path().filename().string());
  }
  EXPECT_EQ(names, std::vector<std::string>{"emag-0001.mp4"});
  // An MP4 file is whole once its index (the moov box) is written, beside the coded frames.
  const std::string mp4 = ReadFile((shots / "emag-0001.mp4").string());
  ASSERT_GT(mp4.size(), 1000u);
  EXPECT_EQ(mp4.substr(4, 4), "ftyp");
  EXPECT_NE(mp4.find("moov"), std::string::npos);
  EXPECT_NE(mp4.find("mdat"), std::string::npos);

  session_.Close(window);
  EXPECT_EQ(WaitExit(child, 5s), 0) << ErrorOutput(child);
}

// A window stopped (SIGSTOP, as a debugger or a shell's job control does) and continued runs on
// from where it was: the frames it missed are not raced through, the keys work, and the close
// button ends it as ever.
TEST_F(EmagWindow, AStopAndAContinueLeaveTheWindowWorking) {
  e2e::WriteInterfaces(dir_);
  e2e::WriteDat(dir_ / "int-art.dat", {{"article", e2e::Article(50)}});
  const Child child = StartUnscaled();
  const unsigned long window = session_.FindWindow(10s);
  ASSERT_NE(window, 0u);
  ASSERT_NO_FATAL_FAILURE(ToMenus(window));
  ASSERT_EQ(kill(child.pid, SIGSTOP), 0);
  std::this_thread::sleep_for(500ms);
  ASSERT_EQ(kill(child.pid, SIGCONT), 0);
  ASSERT_TRUE(session_.Keys(window, "Return"));
  ASSERT_TRUE(WaitFor(
      window, Headless(std::string(e2e::kToMenus) + "enter wait:60 shot:headless.png").pixels, {},
      0, 0));
  session_.Close(window);
  EXPECT_EQ(WaitExit(child, 5s), 0) << ErrorOutput(child);
}

TEST_F(EmagWindow, WithoutADisplayOneLineSaysToUseHeadless) {
  e2e::WriteInterfaces(dir_);
  const Child child =
      session_.Launch({EMAG_EXECUTABLE, "--data-dir", dir_.str()}, dir_.str(), false);
  EXPECT_EQ(WaitExit(child, 5s), 1);
  const std::string message = ReadFile(child.stderr_path);
  // One line of ours (the display libraries may add their own complaints before it).
  const size_t at = message.find("emag: ");
  ASSERT_NE(at, std::string::npos) << message;
  const std::string line = message.substr(at, message.find('\n', at) - at);
  EXPECT_NE(line.find("--headless"), std::string::npos) << message;
  EXPECT_EQ(message.find("emag: ", at + 1), std::string::npos) << message;
  EXPECT_EQ(ReadFile(child.stdout_path), "");
}

}  // namespace
}  // namespace emag::host::sdl::testing
