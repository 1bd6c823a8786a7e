// Recordings written to files: MP4 (H.264), WebM (VP9) and Matroska (FFV1, lossless RGB) with
// FFmpeg's libraries, and GIF with giflib. The frame rate is the VGA's own, exactly:
// kDotClockHz / kDotsPerFrame frames a second (283220/4041, 70.0866).
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <numeric>
#include <optional>
#include <ostream>
#include <string>

#include "src/host/common/recording.h"
#include "src/pc/timing.h"

namespace emag::host::recording {

struct RecordFileOptions {
  int scale = 1;  // whole factor, 1 to kMaxScale
  // The monitor's 4:3 picture: the videos keep the frame's pixels and say how wide they are
  // shown (a sample aspect ratio of 20:27), the GIF, which cannot say so, repeats lines to
  // the 4:3 height. Else square pixels.
  bool four_by_three = true;
};
inline constexpr int kMaxScale = 8;

// A recording is written as ".NAME.partial-PID-XXXXXX" beside its name (common::AtomicFile's tag).
inline constexpr const char* kPartialTag = "partial";

// The exact frame rate as a fraction in lowest terms: 283220/4041.
inline constexpr uint64_t kFrameRateGcd = std::gcd(pc::kDotClockHz, pc::kDotsPerFrame);
inline constexpr int kFrameRateNum = static_cast<int>(pc::kDotClockHz / kFrameRateGcd);
inline constexpr int kFrameRateDen = static_cast<int>(pc::kDotsPerFrame / kFrameRateGcd);

// The encoders (FFmpeg, giflib) are a module of their own (record_module.h), loaded when the
// first recording opens, so that a run without one loads none of their libraries.
// Why no recording can be made (the module is not there, does not load or is of another
// interface), or nullopt. The first call loads the module.
std::optional<std::string> RecordModuleMissing();

// Opens a recording of `path`. A partial file that a killed run left beside it is told of on
// `notes`, one line each.
std::unique_ptr<FrameSink> OpenRecordFile(const std::filesystem::path& path,
                                          const RecordFileOptions& options, std::string& error,
                                          std::ostream& notes);
RecordingOpener RecordFileOpener(const RecordFileOptions& options, std::ostream& notes);

// The file sinks by format, inside the module; OpenRecordFile chooses.
std::unique_ptr<FrameSink> OpenVideoFile(const std::filesystem::path& path, RecordFormat format,
                                         const RecordFileOptions& options, std::string& error);
std::unique_ptr<FrameSink> OpenGifFile(const std::filesystem::path& path,
                                       const RecordFileOptions& options, std::string& error);

}  // namespace emag::host::recording
