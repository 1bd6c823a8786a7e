/*
 * Matches file names to recording formats, and turns the machine's frames into pictures for a
 * sink. Capture compares the inputs a frame is drawn from with those of the last picture, and
 * redraws only the differing lines in a picture kept between calls. Finish may take one last
 * picture through Capture before it gives the sink the length.
 */
#include "src/host/common/recording.h"

#include <string>

#include "src/common/ascii.h"

namespace emag::host {

namespace {

constexpr RecordFormat kFormats[] = {RecordFormat::kMp4, RecordFormat::kWebm, RecordFormat::kMkv,
                                     RecordFormat::kGif};

}  // namespace

const char* RecordExtension(RecordFormat format) {
  switch (format) {
    case RecordFormat::kMp4:
      return ".mp4";
    case RecordFormat::kWebm:
      return ".webm";
    case RecordFormat::kMkv:
      return ".mkv";
    case RecordFormat::kGif:
      break;
  }
  return ".gif";
}

std::optional<RecordFormat> RecordFormatFor(const std::filesystem::path& path) {
  const std::string extension = common::AsciiLower(path.extension().string());
  for (const RecordFormat format : kFormats) {
    if (extension == RecordExtension(format)) return format;
  }
  return std::nullopt;
}

const char* RecordExtensions() {
  return ".mp4, .webm, .mkv or .gif";
}

Recording::Recording(std::unique_ptr<FrameSink> sink, uint64_t first_frame)
    : sink_(std::move(sink)), first_frame_(first_frame) {}

bool Recording::Capture(const pc::Machine& machine, uint64_t frame) {
  if (frame < first_frame_) return true;
  const auto& text = machine.memory().text();
  CaptureFrameInputs(machine.vga(), text, frame, *next_);
  // With no picture yet, every line counts as changed, so the first one is drawn whole.
  const LineSet changed = have_picture_ ? ChangedLines(*shown_, *next_) : LineSet().set();
  if (changed.none()) return true;
  for (const LineBand& band : Bands(changed)) {
    pc::RenderLines(machine.vga(), text, frame, band.first, band.end,
                    picture_->pixels.data() + static_cast<size_t>(band.first) * pc::Frame::kWidth,
                    pc::Frame::kWidth);
  }
  // Past this point next_ holds the older inputs, which the next call overwrites.
  std::swap(shown_, next_);
  have_picture_ = true;
  return sink_->Add(frame - first_frame_, picture_->pixels.data());
}

bool Recording::Finish(const pc::Machine& machine) {
  const uint64_t now = machine.now_dots();
  const uint64_t frame = now / pc::kDotsPerFrame;
  uint64_t end = frame;
  // A frame the clock stands inside shows what the display holds now.
  if (now % pc::kDotsPerFrame != 0 || frame == first_frame_) {
    // With first_frame_ 2, a clock exactly at the start of frame 5 takes no picture and gives a
    // length of 3; halfway through frame 5 it offers index 3 and gives 4.
    if (!Capture(machine, frame)) return false;
    end = frame + 1;
  }
  return sink_->Finish(end > first_frame_ ? end - first_frame_ : 1);
}

}  // namespace emag::host
