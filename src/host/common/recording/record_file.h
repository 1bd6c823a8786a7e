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

// What a recording costs in memory, by format: the peak resident memory of a whole headless run
// (the machine, emag's buffers and the encoder) at each scale from 1 to kMaxScale, in MiB, as
// bench/record_memory.sh measures it on a machine of 15 cores (the encoders' threads, which
// FFmpeg and libvpx keep to 16, add a little each). A frame at scale 8 is 5760x3200.
//   - .mp4: x264 with look-ahead and frame threads up to scale 2 (the most at scale 2), one
//     frame at a time in slices above;
//   - .webm: libvpx's VP9, with no look-ahead above scale 2; row-mt, tiles, alt-ref frames,
//     frame-parallel decoding, tpl and even one thread change it by under a tenth;
//   - .mkv: FFV1, whatever its level, slices, coder or threads;
//   - .gif: giflib, written line by line, the same at any scale.
struct RecordMemory {
  RecordFormat format;
  int peak_mib[kMaxScale];  // at scale 1, 2, ... kMaxScale
};
inline constexpr RecordMemory kRecordMemory[] = {
    {RecordFormat::kMp4, {113, 327, 131, 171, 230, 313, 396, 487}},
    {RecordFormat::kWebm, {180, 289, 324, 468, 659, 876, 1140, 1441}},
    {RecordFormat::kMkv, {81, 219, 452, 775, 1223, 1669, 2190, 2223}},
    {RecordFormat::kGif, {32, 32, 32, 32, 32, 32, 32, 32}},
};
// A recording stays under 1 GB: a format records up to the largest scale whose run takes no
// more than this, which leaves a margin for another machine's allocator and threads.
inline constexpr int kRecordMemoryBudgetMiB = 900;

// The largest scale `format` records at.
int LargestScale(RecordFormat format);
// Why `format` does not record at `scale` (1 to kMaxScale), in one line naming what it would
// take and the scales each format records up to, or nullopt: it records.
std::optional<std::string> ScaleRefusal(RecordFormat format, int scale);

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
