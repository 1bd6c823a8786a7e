// Whole headless runs that record, read back: the lossless video against the run's own shots,
// the MP4's rate and frames, the GIF's timing and colours, a display that does not change, and
// the failures that must leave no file.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "src/common/png/png_file.h"
#include "src/driver/program.h"
#include "src/host/common/exit_status.h"
#include "src/host/common/recording/gif_delays.h"
#include "src/host/common/recording/record_file.h"
#include "src/pc/bios_calls.h"
#include "tests/e2e/fixtures.h"
#include "tests/host/common/recording/decoded.h"

namespace emag::testing {
namespace {

namespace fs = std::filesystem;
using host::recording::kFrameRateDen;
using host::recording::kFrameRateNum;

constexpr double kRate = static_cast<double>(kFrameRateNum) / kFrameRateDen;

e2e::RunResult RunSample(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), {"--headless", "--data-dir", EMAG_SAMPLE_DIR});
  return e2e::RunWithProgram(arguments, [](pc::Machine& machine) { driver::RunProgram(machine); });
}

// A script that shoots frames 0 to frames - 1, each at its own boundary, and ends at boundary
// `frames`; `extra(k)` adds words at boundary k.
std::string ShotEveryFrame(int frames, const std::function<std::string(int)>& extra = nullptr) {
  std::string script;
  for (int k = 0; k < frames; ++k) {
    script += "shot:f" + std::to_string(k) + ".png ";
    if (extra) script += extra(k);
    script += " wait:1 ";
  }
  return script;
}

std::vector<uint32_t> Shot(const fs::path& dir, int frame) {
  // Appended, not "f" + std::string: that trips GCC 12's -Wrestrict at -O3.
  auto image = common::ReadPng(dir / std::string("f").append(std::to_string(frame)).append(".png"));
  return image ? image->pixels : std::vector<uint32_t>();
}

// The frame at recording time `pts` (in `time_base`), counted from the recording's start.
int64_t FrameAt(int64_t pts, int time_base_num, int time_base_den) {
  const double seconds = static_cast<double>(pts) * time_base_num / time_base_den;
  return std::llround(seconds * kRate);
}

// `shot` (720x400) as the recording holds it: `scale` times as large, `height` lines.
std::vector<uint32_t> Scaled(const std::vector<uint32_t>& shot, int scale, int height) {
  const int width = 720 * scale;
  std::vector<uint32_t> out(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      out[static_cast<size_t>(y * width + x)] =
          shot[static_cast<size_t>((y * 400 / height) * 720 + x / scale)];
    }
  }
  return out;
}

// Matroska and WebM say the frame rate as each frame's default length in whole nanoseconds
// (14,268,061 for 1 / 70.0866 s), which players read back as the stream's rate: within a
// millionth of the true one.
void ExpectMatroskaRate(const DecodedVideo& video) {
  ASSERT_GT(video.avg_rate_den, 0);
  EXPECT_NEAR(static_cast<double>(video.avg_rate_num) / video.avg_rate_den, kRate, kRate * 1e-6);
}

// Every frame a lossless video holds is, frame for frame, the shot of that frame
// (`first_frame` and on): the pictures cover [first_frame, end_frame) exactly.
void ExpectFramesAreShots(const fs::path& video, const fs::path& shots, int first_frame,
                          int end_frame, int scale) {
  SCOPED_TRACE(video.filename().string());
  const auto decoded = DecodeVideo(video, 0);
  ASSERT_TRUE(decoded);
  EXPECT_EQ(decoded->codec, "ffv1");
  EXPECT_EQ(decoded->pixel_format, "bgr0");
  ASSERT_EQ(decoded->width, 720 * scale);
  ASSERT_EQ(decoded->height, 400 * scale);
  ASSERT_FALSE(decoded->frames.empty());
  EXPECT_EQ(decoded->frames.front().pts, 0);
  int checked = 0;
  for (size_t i = 0; i < decoded->frames.size(); ++i) {
    const int64_t begin =
        FrameAt(decoded->frames[i].pts, decoded->time_base_num, decoded->time_base_den);
    const int64_t end =
        i + 1 < decoded->frames.size()
            ? FrameAt(decoded->frames[i + 1].pts, decoded->time_base_num, decoded->time_base_den)
            : end_frame - first_frame;
    for (int64_t k = begin; k < end; ++k) {
      const int frame = first_frame + static_cast<int>(k);
      ASSERT_TRUE(decoded->frames[i].pixels == Scaled(Shot(shots, frame), scale, 400 * scale))
          << "frame " << frame << " differs from its shot";
      ++checked;
    }
  }
  EXPECT_EQ(checked, end_frame - first_frame);
  // The last picture lasts to the end of the run.
  EXPECT_NEAR(decoded->seconds, (end_frame - first_frame) / kRate, 0.002);
}

// A GIF's whole length in hundredths of a second, checking that no delay is under 2 (which a
// browser would not play as written).
int64_t TotalDelay(const DecodedGif& gif) {
  int64_t total = 0;
  for (const GifPicture& p : gif.pictures) {
    EXPECT_GE(p.delay, 2);
    total += p.delay;
  }
  return total;
}

TEST(Recording, LosslessFramesAreTheRunsShots) {
  // The intro's fade-in and first scrolling, the whole run and a stretch of it; square pixels
  // and 4:3 (which the video only notes: its pixels stay the frame's), at two scales.
  constexpr int kFrames = 120;
  constexpr int kStretchFirst = 30;
  constexpr int kStretchEnd = 75;
  const struct {
    const char* scale;
    const char* aspect;
    int sar_num, sar_den;
  } kCases[] = {{"1", "off", 1, 1}, {"2", "4:3", 20, 27}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string("scale ") + c.scale + ", aspect " + c.aspect);
    TempDir dir("emag-record");
    const std::string script = ShotEveryFrame(kFrames, [](int k) {
      return k == kStretchFirst ? "record:part.mkv" : k == kStretchEnd ? "record:stop" : "";
    });
    const e2e::RunResult run =
        RunSample({"--out", dir.str(), "--record", (dir / "all.mkv").string(), "--record-scale",
                   c.scale, "--aspect", c.aspect, "--no-final-screen", "--keys", script});
    ASSERT_EQ(run.status, host::kExitScriptRanOut) << run.err;
    const int scale = std::atoi(c.scale);
    ExpectFramesAreShots(dir / "all.mkv", dir.path(), 0, kFrames, scale);
    ExpectFramesAreShots(dir / "part.mkv", dir.path(), kStretchFirst, kStretchEnd, scale);
    const auto decoded = DecodeVideo(dir / "all.mkv", kNoPixels);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->sar_num, c.sar_num);
    EXPECT_EQ(decoded->sar_den, c.sar_den);
    ExpectMatroskaRate(*decoded);
  }
}

TEST(Recording, Mp4HoldsEveryFrameAtTheExactRate) {
  constexpr int kFrames = 200;
  TempDir dir("emag-record");
  const e2e::RunResult run =
      RunSample({"--out", dir.str(), "--record", (dir / "run.mp4").string(), "--keys",
                 "record:run.webm wait:" + std::to_string(kFrames - 1) + " shot:last.png wait:1"});
  ASSERT_EQ(run.status, host::kExitScriptRanOut) << run.err;

  const auto mp4 = DecodeVideo(dir / "run.mp4", kFrames - 1);
  ASSERT_TRUE(mp4);
  EXPECT_EQ(mp4->codec, "h264");
  EXPECT_EQ(mp4->pixel_format, "yuv420p");
  EXPECT_EQ(mp4->width, 720);
  EXPECT_EQ(mp4->height, 400);
  EXPECT_EQ(mp4->rate_num, 283220);
  EXPECT_EQ(mp4->rate_den, 4041);
  EXPECT_EQ(mp4->avg_rate_num, 283220);
  EXPECT_EQ(mp4->avg_rate_den, 4041);
  // The default picture shape is the monitor's 4:3.
  EXPECT_EQ(mp4->sar_num, 20);
  EXPECT_EQ(mp4->sar_den, 27);
  EXPECT_EQ(mp4->nb_frames, kFrames);
  ASSERT_EQ(mp4->frames.size(), static_cast<size_t>(kFrames));
  for (size_t k = 0; k < mp4->frames.size(); ++k) {
    // Frame k at k / 70.0866 s exactly.
    EXPECT_EQ(static_cast<int64_t>(mp4->frames[k].pts) * mp4->time_base_num * kFrameRateNum,
              static_cast<int64_t>(k) * mp4->time_base_den * kFrameRateDen)
        << k;
  }

  // The colours survive the way through yuv420p: the mean of each channel stays within a few
  // steps of the frame's, and so does the mean error of a pixel.
  const auto shot = common::ReadPng(dir / "last.png");
  ASSERT_TRUE(shot);
  const std::vector<uint32_t>& decoded = mp4->frames.back().pixels;
  ASSERT_EQ(decoded.size(), shot->pixels.size());
  for (int shift : {16, 8, 0}) {
    SCOPED_TRACE("channel at bit " + std::to_string(shift));
    double shot_sum = 0, decoded_sum = 0, error_sum = 0;
    for (size_t i = 0; i < decoded.size(); ++i) {
      const int a = static_cast<int>((shot->pixels[i] >> shift) & 0xFF);
      const int b = static_cast<int>((decoded[i] >> shift) & 0xFF);
      shot_sum += a;
      decoded_sum += b;
      error_sum += std::abs(a - b);
    }
    const auto n = static_cast<double>(decoded.size());
    EXPECT_NEAR(decoded_sum / n, shot_sum / n, 3.0);
    EXPECT_LT(error_sum / n, 8.0);
  }

  const auto webm = DecodeVideo(dir / "run.webm", kNoPixels);
  ASSERT_TRUE(webm);
  EXPECT_EQ(webm->codec, "vp9");
  ASSERT_FALSE(webm->frames.empty());
  EXPECT_LE(webm->frames.size(), static_cast<size_t>(kFrames));
  EXPECT_EQ(webm->frames.front().pts, 0);
  for (size_t i = 1; i < webm->frames.size(); ++i) {
    EXPECT_GT(webm->frames[i].pts, webm->frames[i - 1].pts);
  }
  ExpectMatroskaRate(*webm);
}

TEST(Recording, GifDelaysAddUpToTheRunInTheFramesOwnColours) {
  // The scrolling intro changes every frame, 70 times a second: far more often than a GIF's
  // shortest delay.
  const struct {
    int frames;
    const char* scale;
    const char* aspect;
    int width, height;
  } kCases[] = {{500, "1", "off", 720, 400}, {130, "2", "4:3", 1440, 1080}};
  for (const auto& c : kCases) {
    SCOPED_TRACE(std::string("aspect ") + c.aspect);
    TempDir dir("emag-record");
    const std::string last = std::string("f").append(std::to_string(c.frames - 1)).append(".png");
    const e2e::RunResult run =
        RunSample({"--out", dir.str(), "--record", (dir / "run.gif").string(), "--record-scale",
                   c.scale, "--aspect", c.aspect, "--no-final-screen", "--keys",
                   "wait:" + std::to_string(c.frames - 1) + " shot:" + last + " wait:1"});
    ASSERT_EQ(run.status, host::kExitScriptRanOut) << run.err;
    const auto gif = DecodeGif(dir / "run.gif");
    ASSERT_TRUE(gif);
    EXPECT_EQ(gif->width, c.width);
    EXPECT_EQ(gif->height, c.height);
    int64_t total = 0;
    for (const GifPicture& picture : gif->pictures) {
      EXPECT_GE(picture.delay, 2);
      EXPECT_LE(picture.colours, 256);
      total += picture.delay;
    }
    EXPECT_NEAR(static_cast<double>(total), c.frames * 100 / kRate, 1.0);
    // Merged, but not to a slide show: about one picture every two hundredths.
    EXPECT_GE(gif->pictures.size(), static_cast<size_t>(c.frames * 100 / kRate / 3));
    // The last picture is the last frame, in its exact colours.
    const auto shot = common::ReadPng(dir / last);
    ASSERT_TRUE(shot);
    EXPECT_TRUE(gif->canvas == Scaled(shot->pixels, std::atoi(c.scale), c.height));
  }
}

TEST(Recording, GifMergingKeepsTheTimeAndEndsOnTheLastPicture) {
  // A new picture every frame, for every length up to half a second: however the last
  // pictures fall against the hundredths, no delay is under two, the sum stays within one
  // hundredth of the length, and the last frame is what the GIF ends on.
  for (int frames = 1; frames <= 36; ++frames) {
    SCOPED_TRACE(std::to_string(frames) + " frames");
    TempDir dir("emag-record");
    std::string error;
    auto gif = host::recording::OpenRecordFile(dir / "a.gif", {1, false}, error, std::cerr);
    ASSERT_TRUE(gif) << error;
    std::vector<uint32_t> picture(720 * 400);
    for (int k = 0; k < frames; ++k) {
      std::fill(picture.begin(), picture.end(), 0x010203u * static_cast<uint32_t>(k + 1));
      ASSERT_TRUE(gif->Add(static_cast<uint64_t>(k), picture.data())) << gif->error();
    }
    ASSERT_TRUE(gif->Finish(static_cast<uint64_t>(frames))) << gif->error();
    const auto decoded = DecodeGif(dir / "a.gif");
    ASSERT_TRUE(decoded);
    const int64_t total = TotalDelay(*decoded);
    EXPECT_NEAR(static_cast<double>(total), std::max(frames * 100 / kRate, 2.0), 1.0);
    EXPECT_EQ(decoded->canvas.front(), picture.front());
  }
}

TEST(GifDelays, EveryPartIsOneABrowserPlaysAsItIs) {
  const struct {
    int64_t hundredths;
    std::vector<int> delays;
  } kCases[] = {
      {2, {2}},
      {65535, {65535}},
      {65536, {65534, 2}},
      {65537, {65535, 2}},
      {65538, {65535, 3}},
      {131070, {65535, 65535}},
      {131071, {65535, 65534, 2}},
      {131072, {65535, 65535, 2}},
  };
  for (const auto& c : kCases) {
    EXPECT_EQ(host::recording::GifDelays(c.hundredths), c.delays) << c.hundredths;
  }
}

TEST(Recording, AGifStillLongerThanOneDelayEndsInNoDelayOfOne) {
  // One picture for about 655.35 s and about twice that, a frame at a time across the lengths
  // where the delay field fills.
  for (const uint64_t end : {45928u, 45929u, 45930u, 45931u, 45932u, 91861u, 91862u, 91863u}) {
    SCOPED_TRACE(std::to_string(end) + " frames");
    TempDir dir("emag-record");
    std::string error;
    auto gif = host::recording::OpenRecordFile(dir / "a.gif", {1, false}, error, std::cerr);
    ASSERT_TRUE(gif) << error;
    const std::vector<uint32_t> picture(720 * 400, 0x112233u);
    ASSERT_TRUE(gif->Add(0, picture.data())) << gif->error();
    ASSERT_TRUE(gif->Finish(end)) << gif->error();
    const auto decoded = DecodeGif(dir / "a.gif");
    ASSERT_TRUE(decoded);
    const int64_t total = TotalDelay(*decoded);
    EXPECT_EQ(total, std::llround(static_cast<double>(end) * 100 / kRate));
  }
}

TEST(Recording, AnUnchangedDisplayIsOnePictureHowEverLong) {
  // Ten minutes of one screen: one picture in the video, and in the GIF a picture whose delay
  // outgrows the 16-bit field, carried on by more.
  constexpr int kFrames = 50'000;
  TempDir dir("emag-record");
  const auto program = [](pc::Machine& machine) {
    machine.memory().text()[0] = 'E';
    machine.memory().text()[1] = 0x1E;
    pc::Regs regs;
    regs.ax = 0x0100;  // int 10h, AH=01h: the cursor off, so that nothing blinks
    regs.cx = 0x2000;
    machine.Int(0x10, regs);
    regs.ax = 0x1000;  // int 16h, AH=10h: wait for a key that never comes
    machine.Int(0x16, regs);
  };
  const e2e::RunResult run = e2e::RunWithProgram(
      {"--headless", "--data-dir", EMAG_SAMPLE_DIR, "--out", dir.str(), "--record",
       (dir / "still.mkv").string(), "--keys", "record:still.gif wait:" + std::to_string(kFrames)},
      program);
  ASSERT_EQ(run.status, host::kExitScriptRanOut) << run.err;
  const auto video = DecodeVideo(dir / "still.mkv", kNoPixels);
  ASSERT_TRUE(video);
  EXPECT_LE(video->frames.size(), 2u);
  EXPECT_NEAR(video->seconds, kFrames / kRate, 0.002);
  const auto gif = DecodeGif(dir / "still.gif");
  ASSERT_TRUE(gif);
  int64_t total = 0;
  for (const GifPicture& picture : gif->pictures) total += picture.delay;
  EXPECT_NEAR(static_cast<double>(total), kFrames * 100 / kRate, 1.0);
  EXPECT_LE(gif->pictures.size(), 4u);
}

std::vector<std::string> Names(const fs::path& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

std::string Content(const fs::path& path) {
  std::ifstream file(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(file), {});
}

TEST(Recording, FailuresLeaveNoFile) {
  // Each case starts from a folder with "old.mkv" (an earlier recording), "target" and
  // "link.mp4" (a symbolic link to "target"), "file" and the folder "taken.gif"; afterwards the
  // folder holds exactly these, unchanged.
  const struct {
    const char* what;
    std::vector<std::string> arguments;  // "@" stands for the folder
    int status;
    const char* message;
  } kCases[] = {
      {"unknown extension",
       {"--record", "@/a.avi", "--keys", "wait:5"},
       host::kExitUsage,
       "none of .mp4"},
      {"missing folder",
       {"--record", "@/missing/a.mp4", "--keys", "wait:5"},
       host::kExitFailure,
       "No such file"},
      {"symbolic link",
       {"--record", "@/link.mp4", "--keys", "wait:5"},
       host::kExitFailure,
       "symbolic link"},
      {"a folder in the way",
       {"--out", "@", "--keys", "wait:5 record:taken.gif wait:5"},
       host::kExitFailure,
       "directory"},
      {"--out is a file",
       {"--out", "@/file", "--keys", "wait:5 record:a.webm wait:5"},
       host::kExitFailure,
       "cannot record"},
      {"bad script word",
       {"--out", "@", "--keys", "record:a.mp4x wait:5"},
       host::kExitUsage,
       "ends in"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.what);
    TempDir dir("emag-record");
    e2e::WriteBytes(dir / "old.mkv", {'o', 'l', 'd'});
    e2e::WriteBytes(dir / "target", {'t'});
    e2e::WriteBytes(dir / "file", {'f'});
    fs::create_symlink("target", dir / "link.mp4");
    fs::create_directory(dir / "taken.gif");
    std::vector<std::string> arguments;
    for (std::string argument : c.arguments) {
      if (argument[0] == '@') argument = dir.str() + argument.substr(1);
      arguments.push_back(argument);
    }
    const e2e::RunResult run = RunSample(arguments);
    EXPECT_EQ(run.status, c.status);
    EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    EXPECT_EQ(Names(dir.path()),
              (std::vector<std::string>{"file", "link.mp4", "old.mkv", "taken.gif", "target"}));
    EXPECT_TRUE(fs::is_symlink(dir / "link.mp4"));
    EXPECT_EQ(Content(dir / "target"), "t");
    EXPECT_EQ(Content(dir / "old.mkv"), "old");
  }
}

TEST(Recording, AWriteThatFailsMidRunRemovesThePartialFile) {
  // The file system refuses the file past 64 KB, some frames into the intro: the run stops
  // with a message, and the earlier recording under the name stays as it was.
  TempDir dir("emag-record");
  e2e::WriteBytes(dir / "run.mkv", {'o', 'l', 'd'});
  rlimit saved{};
  getrlimit(RLIMIT_FSIZE, &saved);
  const auto old_handler = std::signal(SIGXFSZ, SIG_IGN);
  rlimit small = saved;
  small.rlim_cur = 64 * 1024;
  setrlimit(RLIMIT_FSIZE, &small);
  const e2e::RunResult run = RunSample(
      {"--record", (dir / "run.mkv").string(), "--no-final-screen", "--keys", "wait:2000"});
  setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, old_handler);
  EXPECT_EQ(run.status, host::kExitFailure);
  EXPECT_NE(run.err.find("cannot record"), std::string::npos) << run.err;
  EXPECT_EQ(Names(dir.path()), std::vector<std::string>{"run.mkv"});
  EXPECT_EQ(Content(dir / "run.mkv"), "old");
}

}  // namespace
}  // namespace emag::testing
