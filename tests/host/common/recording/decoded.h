// Reading recordings back for the tests: every frame of a video decoded with libavcodec, and
// a GIF's pictures composed as a viewer shows them, with giflib.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace emag::testing {

struct DecodedFrame {
  int64_t pts = 0;               // in the stream's time base
  std::vector<uint32_t> pixels;  // 0x00RRGGBB
};

struct DecodedVideo {
  std::string codec;         // "h264", "vp9", "ffv1"
  std::string pixel_format;  // of the coded frames: "yuv420p", "bgr0"
  int width = 0;
  int height = 0;
  int time_base_num = 0, time_base_den = 1;
  int rate_num = 0, rate_den = 1;          // r_frame_rate
  int avg_rate_num = 0, avg_rate_den = 1;  // avg_frame_rate
  int sar_num = 0, sar_den = 1;
  int64_t nb_frames = 0;
  double seconds = 0;                // the stream's length, or the file's where the stream has none
  std::vector<DecodedFrame> frames;  // in presentation order, as 0x00RRGGBB
};

// Null when the file cannot be opened or decoded. The frames from `keep_pixels_from` on (counted
// from 0) keep their pixels.
inline constexpr size_t kNoPixels = SIZE_MAX;
std::optional<DecodedVideo> DecodeVideo(const std::filesystem::path& path, size_t keep_pixels_from);

struct GifPicture {
  int delay = 0;    // hundredths of a second
  int colours = 0;  // in the picture's colour table
};

struct DecodedGif {
  int width = 0;
  int height = 0;
  std::vector<GifPicture> pictures;
  std::vector<uint32_t> canvas;  // what shows once the last picture is drawn
};

std::optional<DecodedGif> DecodeGif(const std::filesystem::path& path);

}  // namespace emag::testing
