// Whole runs of the window host under Xvfb: what the window shows, its keys, and how it ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <filesystem>
#include <thread>

#include "src/common/png/png_file.h"
#include "src/host/sdl/layout.h"
#include "src/host/sdl/screenshot.h"
#include "src/pc/machine.h"
#include "src/pc/scanout.h"
#include "tests/host/sdl/probe_program.h"
#include "tests/host/sdl/x_session.h"
#include "tests/support/ci.h"
#include "tests/support/temp_dir.h"

namespace emag::host::sdl::testing {
namespace {

using namespace std::chrono_literals;

// The probe's frame after it has read `keys`, as a host without a window sees it.
pc::Frame HeadlessFrame(std::vector<uint16_t> keys) {
  struct Feeder : pc::Host {
    std::vector<uint16_t> keys;
    void OnFrameBoundary(pc::Machine& machine, uint64_t frame) override {
      if (frame == 2) {
        for (uint16_t word : keys) machine.keyboard().Push(word);
      }
      if (frame == 40) machine.Stop(0);
    }
  } feeder;
  feeder.keys = std::move(keys);
  pc::Machine machine;
  machine.SetHost(&feeder);
  machine.Run(ProbeProgram);
  pc::Frame frame;
  pc::RenderFrame(machine.vga(), machine.memory().text(), machine.frame(), frame);
  return frame;
}

// How far a window picture is from `expected`: the share of pixels off by more than
// `tolerance` in some channel.
double Mismatch(const Capture& capture, const std::vector<uint32_t>& expected, int tolerance) {
  if (expected.size() != capture.pixels.size()) return 1;
  size_t off = 0;
  for (size_t i = 0; i < expected.size(); ++i) {
    for (int shift = 0; shift <= 16; shift += 8) {
      const int a = static_cast<int>(expected[i] >> shift & 0xFF);
      const int b = static_cast<int>(capture.pixels[i] >> shift & 0xFF);
      if (std::abs(a - b) > tolerance) {
        ++off;
        break;
      }
    }
  }
  return static_cast<double>(off) / static_cast<double>(expected.size());
}

class WindowHost : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!session_.Start()) EMAG_SKIP_UNLESS_CI("no Xvfb here");
    std::filesystem::create_directories(dir_ / "shots");
  }

  Child Start(std::vector<std::string> options) {
    options.insert(options.begin(), EMAG_WINDOW_PROBE);
    return session_.Launch(options, dir_.str());
  }

  // Waits until the window shows `expected`, each channel within `tolerance`, on all pixels but
  // a share of at most `max_off`: a screen at rest settles there. Nullopt when it never does.
  std::optional<Capture> WaitForPicture(unsigned long window, const std::vector<uint32_t>& expected,
                                        int tolerance, double max_off) {
    for (int i = 0; i < 100; ++i) {
      session_.ServeWindowManagerRequests();
      std::optional<Capture> capture = session_.Grab(window);
      if (capture && Mismatch(*capture, expected, tolerance) <= max_off) return capture;
      std::this_thread::sleep_for(50ms);
    }
    return std::nullopt;
  }

  // Declared first, removed last: the session stops the programs that write into it.
  emag::testing::TempDir dir_{"emag-window"};
  XSession session_;
};

TEST_F(WindowHost, ShowsTheHeadlessFrameAtRestPixelForPixelAndCtrlQEndsWithZero) {
  const Child child = Start({"aspect", "off", "size", "720x400", "scale", "integer"});
  const unsigned long window = session_.FindWindow(10s);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(session_.Keys(window, "Down KP_Enter"));
  const pc::Frame expected = HeadlessFrame({0x5000, 0x1C0D});
  const auto capture = WaitForPicture(window, expected.pixels, 0, 0);
  ASSERT_TRUE(capture) << "the window never showed the headless frame exactly";
  EXPECT_EQ(capture->width, 720);
  EXPECT_EQ(capture->height, 400);
  ASSERT_TRUE(session_.Keys(window, "ctrl+q"));
  EXPECT_EQ(WaitExit(child, 5s), 0) << ErrorOutput(child);
  EXPECT_EQ(ReadFile(child.stdout_path), "") << "closed early: no final screen";
}

TEST_F(WindowHost, FourByThreeFullScreenAndBackScreenshotsAndTheCloseButton) {
  const Child child = Start({"size", "960x720", "shots", (dir_ / "shots").string()});
  const unsigned long window = session_.FindWindow(10s);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(session_.Keys(window, "Up"));
  const pc::Frame frame = HeadlessFrame({0x4800});
  const std::vector<uint32_t> shaped = ScaleFrame(frame, {960, 720}, Scale::kSharp);
  // The window's filter and ours may round differently by a step or two.
  auto capture = WaitForPicture(window, shaped, 4, 0.001);
  ASSERT_TRUE(capture) << "the window never showed the shaped frame";

  ASSERT_TRUE(session_.Keys(window, "alt+Return"));
  // Full screen: the 4:3 picture fills the width, 1280x960, with black borders above and below.
  const Placement full = PlacePicture({1280, 1024}, Aspect::k4By3, Scale::kSharp);
  ASSERT_EQ(full.dest, (Rect{0, 32, 1280, 960}));
  std::vector<uint32_t> full_screen(1280 * 1024, 0);
  const std::vector<uint32_t> picture = ScaleFrame(frame, {1280, 960}, Scale::kSharp);
  std::copy(picture.begin(), picture.end(), full_screen.begin() + 32 * 1280);
  // A capture of another size matches nothing, so a match is 1280x1024.
  capture = WaitForPicture(window, full_screen, 4, 0.001);
  ASSERT_TRUE(capture) << "the window never showed the full-screen picture";
  ASSERT_TRUE(session_.Keys(window, "alt+KP_Enter"));
  capture = WaitForPicture(window, shaped, 4, 0.001);
  ASSERT_TRUE(capture) << "the window never came back from full screen";

  ASSERT_TRUE(session_.Keys(window, "ctrl+F5"));
  const auto raw = dir_ / "shots" / "emag-0001.png";
  const auto big = dir_ / "shots" / "emag-0001-960x720.png";
  // The title names the shot once both files are written.
  for (int i = 0; i < 100 && session_.Title(window) == "emag"; ++i) {
    std::this_thread::sleep_for(50ms);
  }
  EXPECT_EQ(session_.Title(window), "emag - emag-0001.png");
  const auto raw_image = common::ReadPng(raw);
  const auto big_image = common::ReadPng(big);
  ASSERT_TRUE(raw_image && big_image);
  EXPECT_EQ(raw_image->width, 720);
  EXPECT_EQ(raw_image->height, 400);
  EXPECT_EQ(raw_image->pixels, frame.pixels);
  EXPECT_EQ(big_image->width, 960);
  EXPECT_EQ(big_image->height, 720);

  session_.Close(window);
  EXPECT_EQ(WaitExit(child, 5s), 0) << ErrorOutput(child);
}

// The wheel types Down and Up; Tab (the fast-forward key) never reaches the program.
TEST_F(WindowHost, TheWheelTypesDownAndUpAndTabIsNotTyped) {
  const Child child = Start({"aspect", "off", "size", "720x400", "scale", "integer"});
  const unsigned long window = session_.FindWindow(10s);
  ASSERT_NE(window, 0u);
  const std::string wheel = "DISPLAY=" + session_.display() + " xdotool mousemove --window " +
                            std::to_string(window) + " 100 100 click 5 sleep 0.1 click 4";
  ASSERT_EQ(std::system(wheel.c_str()), 0);
  ASSERT_TRUE(WaitForPicture(window, HeadlessFrame({0x5000, 0x4800}).pixels, 0, 0));
  ASSERT_TRUE(session_.Keys(window, "Tab Down"));
  ASSERT_TRUE(WaitForPicture(window, HeadlessFrame({0x5000, 0x4800, 0x5000}).pixels, 0, 0));
  ASSERT_TRUE(session_.Keys(window, "ctrl+q"));
  EXPECT_EQ(WaitExit(child, 5s), 0) << ErrorOutput(child);
}

TEST_F(WindowHost, AProgramThatEndsKeepsItsFinalScreenUntilAKeyThenExitsWithItsStatus) {
  const Child child = Start({"aspect", "off", "size", "720x400"});
  const unsigned long window = session_.FindWindow(10s);
  ASSERT_NE(window, 0u);
  ASSERT_TRUE(session_.Keys(window, "Escape"));
  const pc::Frame closing = HeadlessFrame({0x011B});
  ASSERT_TRUE(WaitForPicture(window, closing.pixels, 0, 0))
      << "the window never showed the closing screen exactly";
  // Still there a moment later, waiting for a key.
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(session_.FindWindow(100ms), window);
  ASSERT_TRUE(session_.Keys(window, "space"));
  EXPECT_EQ(WaitExit(child, 5s), kProbeExitStatus) << ErrorOutput(child);
  EXPECT_EQ(ReadFile(child.stdout_path), "closing screen\n" + std::string(24, '\n'));
}

TEST_F(WindowHost, SignalsEndItWithTheirStatus) {
  for (auto [signal, status] : {std::pair{SIGINT, 130}, std::pair{SIGTERM, 143}}) {
    const Child child = Start({"aspect", "off", "size", "720x400"});
    ASSERT_NE(session_.FindWindow(10s), 0u);
    kill(child.pid, signal);
    EXPECT_EQ(WaitExit(child, 5s), status) << signal << "; " << ErrorOutput(child);
  }
}

TEST_F(WindowHost, WithoutADisplayItSaysToUseHeadless) {
  const Child child = session_.Launch({EMAG_WINDOW_PROBE}, dir_.str(), false);
  EXPECT_EQ(WaitExit(child, 5s), 1);
  const std::string message = ReadFile(child.stderr_path);
  // One line of ours (the display libraries may add their own complaints before it).
  const size_t at = message.find("emag: ");
  ASSERT_NE(at, std::string::npos) << message;
  const std::string line = message.substr(at, message.find('\n', at) - at);
  EXPECT_NE(line.find("--headless"), std::string::npos) << message;
  EXPECT_EQ(message.find("emag: ", at + 1), std::string::npos) << message;
}

}  // namespace
}  // namespace emag::host::sdl::testing
