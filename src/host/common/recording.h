// Recording what the display shows: the frames of a run as a video or an animated GIF.
//
// A host samples the display at every frame boundary with Recording::Capture. The recording
// works out from the frame's inputs (frame_changes.h) whether the picture changed, draws only
// the lines that did, and hands a changed picture to its sink; an unchanged frame costs only
// that comparison, and the sink keeps the picture before it on for one more frame. The sinks
// that write files (recording/record_file.h, FFmpeg and giflib) live in a target of their own,
// so a host that writes no files links none of them: a host is given a RecordingOpener.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "src/host/common/frame_changes.h"
#include "src/pc/machine.h"
#include "src/pc/scanout.h"

namespace emag::host {

// The file formats, by the name's extension (case-insensitive): .mp4 (H.264), .webm (VP9),
// .mkv (FFV1, lossless RGB) and .gif.
enum class RecordFormat { kMp4, kWebm, kMkv, kGif };
std::optional<RecordFormat> RecordFormatFor(const std::filesystem::path& path);
// The format's extension: ".mp4", ".webm", ".mkv" or ".gif".
const char* RecordExtension(RecordFormat format);
// "mp4, webm, mkv or gif", for messages.
const char* RecordExtensions();

// Where a recording's frames go. Frames are counted from the recording's first one; `Add`
// gives the picture shown from frame `index` until the next picture (720x400, 0x00RRGGBB).
// Indexes never go back; a picture with the index of the last one replaces it. A sink that
// is destroyed without a finished `Finish` leaves no file behind.
class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // false: the sink failed (error() says why) and has removed what it wrote.
  virtual bool Add(uint64_t index, const uint32_t* pixels) = 0;
  // The last picture lasts until frame `end_index`; the file is then complete and in place.
  virtual bool Finish(uint64_t end_index) = 0;
  virtual const std::string& error() const = 0;
};

// Opens a sink writing `path`, or returns null with a one-line message in `error`. Every check
// that can fail before a frame is written (the extension, the folder, the encoder) fails here.
using RecordingOpener = std::function<std::unique_ptr<FrameSink>(const std::filesystem::path& path,
                                                                 std::string& error)>;

class Recording {
 public:
  // The recording's first frame is the machine's frame `first_frame`.
  Recording(std::unique_ptr<FrameSink> sink, uint64_t first_frame);

  // At a frame boundary: the picture of the machine's frame `frame` (its counter, as a shot
  // taken there renders it). false: the sink failed (error()).
  bool Capture(const pc::Machine& machine, uint64_t frame);
  // Ends the recording where the machine's clock stands: a frame begun counts whole, showing
  // the display as it is now. false: the sink failed and left no file.
  bool Finish(const pc::Machine& machine);
  const std::string& error() const { return sink_->error(); }
  uint64_t first_frame() const { return first_frame_; }
  // Leaves `frames` frames of the machine out of the recording: the next frame taken follows
  // the last one as many frames sooner. Never more than ran since the last frame taken.
  void Skip(uint64_t frames) { first_frame_ += frames; }

 private:
  std::unique_ptr<FrameSink> sink_;
  uint64_t first_frame_;
  bool have_picture_ = false;
  std::unique_ptr<FrameInputs> shown_ = std::make_unique<FrameInputs>();
  std::unique_ptr<FrameInputs> next_ = std::make_unique<FrameInputs>();
  std::unique_ptr<pc::Frame> picture_ = std::make_unique<pc::Frame>();
};

}  // namespace emag::host
