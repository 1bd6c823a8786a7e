// The video recordings, with FFmpeg's libraries: libswscale turns the frames (0x00RRGGBB) into
// the encoder's pixels at the chosen scale, libavcodec encodes them and libavformat writes the
// container through an I/O context of our own over the partial file, so the file name is only
// ever a file name (never one of FFmpeg's protocols).
//
// At the frame's own size the pixels are converted here (yuv420.h) or copied (FFV1 takes them as
// they are); libswscale scales them, without filtering, to a larger size.
//
// A picture is held back until the next one comes, which gives its length. MP4 holds every
// frame at the constant rate (players, editors and the exact 70.0866 frames a second all see a
// plain stream): an unchanged frame is the same converted picture handed to the encoder again.
// WebM and Matroska hold a picture once, with its length in the gap to the next timestamp.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <map>
#include <vector>

#include "src/common/file_write.h"
#include "src/host/common/recording/record_file.h"
#include "src/host/common/recording/yuv420.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/cpu.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

namespace emag::host::recording {
namespace {

constexpr int kIoBufferBytes = 1 << 16;

struct VideoSettings {
  const char* muxer;
  const char* encoder;
  const char* encoder_name;  // for messages
  AVPixelFormat pixel_format;
  bool every_frame;  // constant frame rate: every frame is a sample
  // The encoder's private options, as FFmpeg's command line names them.
  std::vector<std::pair<const char*, const char*>> options;
  // More of them for a frame of more than kLargeFramePixels, which keep the encoder from holding
  // many frames at once: x264's frame threads, look-ahead and B-frames would take about 5 GB at
  // --record-scale 8 (2 GB for libvpx's look-ahead), and take under 0.5 GB so.
  std::vector<std::pair<const char*, const char*>> large_frame_options;
};

// Scale 3 and up (2.6 million pixels a frame at scale 3); up to scale 2 the encoders run with
// every thread they want and their own look-ahead.
constexpr int kLargeFramePixels = 2'000'000;

constexpr int kMaxThreads = 16;

// The MP4 settings are also bench/record_mp4.sh's, which times FFmpeg's own command with them.
VideoSettings SettingsFor(RecordFormat format) {
  switch (format) {
    case RecordFormat::kMp4:
      return {"mp4",
              "libx264",
              "H.264 (libx264)",
              AV_PIX_FMT_YUV420P,
              true,
              {{"preset", "veryfast"}, {"crf", "18"}},
              // One frame at a time, cut into slices for the threads.
              {{"x264-params", "sliced-threads=1:rc-lookahead=0:sync-lookahead=0:bframes=0"}}};
    case RecordFormat::kWebm:
      return {
          "webm",
          "libvpx-vp9",
          "VP9 (libvpx)",
          AV_PIX_FMT_YUV420P,
          false,
          {{"deadline", "realtime"}, {"cpu-used", "8"}, {"crf", "24"}, {"b", "0"}, {"row-mt", "1"}},
          {{"lag-in-frames", "0"}}};
    default:
      // FFV1 holds one frame at a time, but its buffer for the largest packet a frame could
      // make grows with the frame: about 2.3 GB at scale 8, which no option changes.
      return {"matroska", "ffv1", "FFV1", AV_PIX_FMT_0RGB32, false, {{"level", "3"}}, {}};
  }
}

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, text, sizeof text);
  return text;
}

class VideoFile final : public FrameSink {
 public:
  ~VideoFile() override { Close(); }

  bool Open(const std::filesystem::path& path, RecordFormat format,
            const RecordFileOptions& options);
  bool Add(uint64_t index, const uint32_t* pixels) override;
  bool Finish(uint64_t end_index) override;
  const std::string& error() const override { return error_; }

 private:
  bool Fail(const std::string& what, int code = 0);
  void Close();
  // Encodes the held picture for frames [first, end).
  bool Emit(uint64_t first, uint64_t end);
  bool Send(const AVFrame* frame);
  static int WriteCallback(void* opaque, uint8_t* data, int size);
  static int64_t SeekCallback(void* opaque, int64_t offset, int whence);

  VideoSettings settings_{};
  common::AtomicFile file_;
  AVFormatContext* format_ = nullptr;
  AVIOContext* io_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  AVStream* stream_ = nullptr;
  SwsContext* scaler_ = nullptr;
  AVFrame* held_ = nullptr;
  AVPacket* packet_ = nullptr;
  bool holding_ = false;
  uint64_t held_index_ = 0;
  std::map<int64_t, int64_t> durations_;  // by timestamp, where every frame is no sample
  bool write_failed_ = false;
  bool finished_ = false;
  std::string error_;
};

bool VideoFile::Fail(const std::string& what, int code) {
  if (error_.empty()) {
    error_ = what;
    if (code != 0) error_ += " (" + AvError(code) + ")";
    if (write_failed_ && !file_.error().empty()) error_ += ": " + file_.error();
  }
  Close();
  file_.Discard();
  return false;
}

void VideoFile::Close() {
  sws_freeContext(scaler_);
  scaler_ = nullptr;
  av_frame_free(&held_);
  av_packet_free(&packet_);
  avcodec_free_context(&codec_);
  if (format_) {
    avformat_free_context(format_);
    format_ = nullptr;
  }
  if (io_) {
    av_freep(&io_->buffer);
    avio_context_free(&io_);
  }
}

int VideoFile::WriteCallback(void* opaque, uint8_t* data, int size) {
  auto* self = static_cast<VideoFile*>(opaque);
  if (!self->file_.Write(data, static_cast<size_t>(size))) {
    self->write_failed_ = true;
    return AVERROR(EIO);
  }
  return size;
}

int64_t VideoFile::SeekCallback(void* opaque, int64_t offset, int whence) {
  auto* self = static_cast<VideoFile*>(opaque);
  const int fd = self->file_.fd();
  if (whence == AVSEEK_SIZE) {
    struct stat status {};
    return fstat(fd, &status) == 0 ? status.st_size : AVERROR(errno);
  }
  const off_t at = lseek(fd, offset, whence & ~AVSEEK_FORCE);
  return at < 0 ? AVERROR(errno) : at;
}

bool VideoFile::Open(const std::filesystem::path& path, RecordFormat format,
                     const RecordFileOptions& options) {
  settings_ = SettingsFor(format);
  if (auto failure = file_.Open(path, kPartialTag)) return Fail(*failure);
  const AVCodec* encoder = avcodec_find_encoder_by_name(settings_.encoder);
  if (!encoder) {
    return Fail(std::string("this FFmpeg has no ") + settings_.encoder_name + " encoder");
  }
  if (avformat_alloc_output_context2(&format_, nullptr, settings_.muxer, nullptr) < 0) {
    return Fail(std::string("this FFmpeg cannot write ") + settings_.muxer);
  }
  auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBufferBytes));
  io_ = avio_alloc_context(buffer, kIoBufferBytes, 1, this, nullptr, WriteCallback, SeekCallback);
  if (!io_) {
    av_free(buffer);
    return Fail("out of memory");
  }
  format_->pb = io_;
  format_->flags |= AVFMT_FLAG_CUSTOM_IO;

  codec_ = avcodec_alloc_context3(encoder);
  packet_ = av_packet_alloc();
  held_ = av_frame_alloc();
  if (!codec_ || !packet_ || !held_) return Fail("out of memory");
  codec_->width = pc::Frame::kWidth * options.scale;
  codec_->height = pc::Frame::kHeight * options.scale;
  codec_->pix_fmt = settings_.pixel_format;
  codec_->time_base = AVRational{kFrameRateDen, kFrameRateNum};
  codec_->framerate = AVRational{kFrameRateNum, kFrameRateDen};
  // 720 pixels shown as 4:3 of 400 lines: each pixel is 20/27 as wide as it is high.
  codec_->sample_aspect_ratio = options.four_by_three ? AVRational{20, 27} : AVRational{1, 1};
  // As many threads as cores, up to 16 (where FFmpeg and libvpx stop of their own): x264 would
  // take half as many again, and each of its frame threads holds frames of its own.
  codec_->thread_count = std::min(av_cpu_count(), kMaxThreads);
  if (settings_.pixel_format == AV_PIX_FMT_YUV420P) {
    // What libswscale's conversion gives: BT.601 in the limited range.
    codec_->colorspace = AVCOL_SPC_SMPTE170M;
    codec_->color_primaries = AVCOL_PRI_SMPTE170M;
    codec_->color_trc = AVCOL_TRC_IEC61966_2_1;
    codec_->color_range = AVCOL_RANGE_MPEG;
  }
  if (format_->oformat->flags & AVFMT_GLOBALHEADER) codec_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
  AVDictionary* private_options = nullptr;
  for (const auto& [name, value] : settings_.options) av_dict_set(&private_options, name, value, 0);
  if (codec_->width * codec_->height > kLargeFramePixels) {
    for (const auto& [name, value] : settings_.large_frame_options) {
      av_dict_set(&private_options, name, value, 0);
    }
  }
  const int opened = avcodec_open2(codec_, encoder, &private_options);
  av_dict_free(&private_options);
  if (opened < 0)
    return Fail(std::string("the ") + settings_.encoder_name + " encoder failed", opened);

  stream_ = avformat_new_stream(format_, nullptr);
  if (!stream_) return Fail("out of memory");
  avcodec_parameters_from_context(stream_->codecpar, codec_);
  stream_->time_base = codec_->time_base;
  stream_->sample_aspect_ratio = codec_->sample_aspect_ratio;
  // The frame rate, which Matroska and WebM hold as each frame's default duration: players and
  // editors read the stream's rate from it, though a still picture's block lasts longer.
  stream_->avg_frame_rate = codec_->framerate;
  if (settings_.every_frame) stream_->r_frame_rate = codec_->framerate;
  if (const int written = avformat_write_header(format_, nullptr); written < 0) {
    return Fail(std::string("cannot start the ") + settings_.muxer + " file", written);
  }
  scaler_ = sws_getContext(pc::Frame::kWidth, pc::Frame::kHeight, AV_PIX_FMT_0RGB32, codec_->width,
                           codec_->height, codec_->pix_fmt, SWS_POINT, nullptr, nullptr, nullptr);
  if (!scaler_) return Fail("cannot convert the frames for the encoder");
  return true;
}

bool VideoFile::Add(uint64_t index, const uint32_t* pixels) {
  if (!codec_) return false;
  if (holding_ && index > held_index_ && !Emit(held_index_, index)) return false;
  // The encoder may still hold the last picture: this one gets a buffer of its own.
  av_frame_unref(held_);
  held_->format = codec_->pix_fmt;
  held_->width = codec_->width;
  held_->height = codec_->height;
  held_->sample_aspect_ratio = codec_->sample_aspect_ratio;
  if (const int made = av_frame_get_buffer(held_, 0); made < 0) return Fail("out of memory", made);
  if (codec_->pix_fmt == AV_PIX_FMT_YUV420P && codec_->width == pc::Frame::kWidth) {
    FrameToYuv420(pixels, held_->data[0], held_->linesize[0], held_->data[1], held_->linesize[1],
                  held_->data[2], held_->linesize[2]);
  } else if (codec_->width == pc::Frame::kWidth) {
    for (int row = 0; row < pc::Frame::kHeight; ++row) {
      std::memcpy(held_->data[0] + static_cast<ptrdiff_t>(row) * held_->linesize[0],
                  pixels + static_cast<ptrdiff_t>(row) * pc::Frame::kWidth,
                  pc::Frame::kWidth * sizeof(uint32_t));
    }
  } else {
    const uint8_t* source[1] = {reinterpret_cast<const uint8_t*>(pixels)};
    const int source_stride[1] = {pc::Frame::kWidth * 4};
    sws_scale(scaler_, source, source_stride, 0, pc::Frame::kHeight, held_->data, held_->linesize);
  }
  holding_ = true;
  held_index_ = index;
  return true;
}

bool VideoFile::Emit(uint64_t first, uint64_t end) {
  if (settings_.every_frame) {
    for (uint64_t index = first; index < end; ++index) {
      held_->pts = static_cast<int64_t>(index);
      if (!Send(held_)) return false;
    }
    return true;
  }
  held_->pts = static_cast<int64_t>(first);
  durations_[held_->pts] = static_cast<int64_t>(end - first);
  return Send(held_);
}

bool VideoFile::Send(const AVFrame* frame) {
  if (const int sent = avcodec_send_frame(codec_, frame); sent < 0) {
    return Fail(std::string("the ") + settings_.encoder_name + " encoder failed", sent);
  }
  for (;;) {
    const int received = avcodec_receive_packet(codec_, packet_);
    if (received == AVERROR(EAGAIN) || received == AVERROR_EOF) return true;
    if (received < 0) {
      return Fail(std::string("the ") + settings_.encoder_name + " encoder failed", received);
    }
    if (settings_.every_frame) {
      packet_->duration = 1;
    } else if (auto found = durations_.find(packet_->pts); found != durations_.end()) {
      packet_->duration = found->second;
      durations_.erase(found);
    }
    av_packet_rescale_ts(packet_, codec_->time_base, stream_->time_base);
    packet_->stream_index = stream_->index;
    if (const int written = av_interleaved_write_frame(format_, packet_); written < 0) {
      return Fail("cannot write the file", written);
    }
  }
}

bool VideoFile::Finish(uint64_t end_index) {
  if (!codec_ || finished_) return false;
  if (holding_ && !Emit(held_index_, std::max(end_index, held_index_ + 1))) return false;
  if (!Send(nullptr)) return false;
  if (const int written = av_write_trailer(format_); written < 0) {
    return Fail("cannot end the file", written);
  }
  avio_flush(io_);
  if (io_->error < 0 || write_failed_) return Fail("cannot write the file", io_->error);
  Close();
  if (std::optional<std::string> failure = file_.Commit()) {
    error_ = *failure;
    return false;
  }
  finished_ = true;
  return true;
}

}  // namespace

std::unique_ptr<FrameSink> OpenVideoFile(const std::filesystem::path& path, RecordFormat format,
                                         const RecordFileOptions& options, std::string& error) {
  // The encoders' statistics and notes would go to standard error; their errors come back as
  // this sink's messages.
  av_log_set_level(AV_LOG_ERROR);
  auto file = std::make_unique<VideoFile>();
  if (!file->Open(path, format, options)) {
    error = file->error();
    return nullptr;
  }
  return file;
}

}  // namespace emag::host::recording
