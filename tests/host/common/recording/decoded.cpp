/*
 * Turns finished recordings back into plain pixels and numbers that tests can compare. For video,
 * packets of the best video stream go to the FFmpeg decoder, and each frame that comes out passes
 * through Keep, which converts it if its pixels are wanted; Demuxer owns the handles throughout.
 * For GIF, giflib reads the whole file at once and the pictures are painted in order onto one
 * canvas.
 */
#include "tests/host/common/recording/decoded.h"

#include <gif_lib.h>

#include <memory>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace emag::testing {
namespace {

struct Demuxer {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* scaler = nullptr;
  AVFrame* frame = av_frame_alloc();
  AVPacket* packet = av_packet_alloc();
  // Runs on every return from DecodeVideo, including the early ones, where handles not yet opened
  // are still null; these FFmpeg functions accept that.
  ~Demuxer() {
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }
};

void Keep(Demuxer& d, DecodedVideo& video, bool keep_pixels) {
  DecodedFrame out;
  out.pts = d.frame->best_effort_timestamp;
  if (keep_pixels) {
    const int w = d.frame->width;
    const int h = d.frame->height;
    // The context is reused while size and format stay the same and replaced otherwise, so the
    // result must go back into d.scaler. Input and output sizes are equal: only the pixel format
    // is converted.
    d.scaler = sws_getCachedContext(d.scaler, w, h, static_cast<AVPixelFormat>(d.frame->format), w,
                                    h, AV_PIX_FMT_0RGB32, SWS_POINT, nullptr, nullptr, nullptr);
    out.pixels.resize(static_cast<size_t>(w) * static_cast<size_t>(h));
    uint8_t* planes[1] = {reinterpret_cast<uint8_t*>(out.pixels.data())};
    const int strides[1] = {w * 4};
    sws_scale(d.scaler, d.frame->data, d.frame->linesize, 0, h, planes, strides);
    // The top byte of this format is unused and may hold anything; clearing it lets pixels compare
    // equal to 0x00RRGGBB values.
    for (uint32_t& pixel : out.pixels) pixel &= 0x00FFFFFF;
  }
  video.frames.push_back(std::move(out));
}

}  // namespace

std::optional<DecodedVideo> DecodeVideo(const std::filesystem::path& path,
                                        size_t keep_pixels_from) {
  Demuxer d;
  if (avformat_open_input(&d.format, path.c_str(), nullptr, nullptr) < 0) return std::nullopt;
  if (avformat_find_stream_info(d.format, nullptr) < 0) return std::nullopt;
  const int index = av_find_best_stream(d.format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
  if (index < 0) return std::nullopt;
  const AVStream* stream = d.format->streams[index];
  const AVCodec* decoder = avcodec_find_decoder(stream->codecpar->codec_id);
  if (!decoder) return std::nullopt;
  d.codec = avcodec_alloc_context3(decoder);
  avcodec_parameters_to_context(d.codec, stream->codecpar);
  if (avcodec_open2(d.codec, decoder, nullptr) < 0) return std::nullopt;

  DecodedVideo video;
  video.codec = decoder->name;
  const char* format_name =
      av_get_pix_fmt_name(static_cast<AVPixelFormat>(stream->codecpar->format));
  video.pixel_format = format_name ? format_name : "";
  video.width = stream->codecpar->width;
  video.height = stream->codecpar->height;
  video.time_base_num = stream->time_base.num;
  video.time_base_den = stream->time_base.den;
  video.rate_num = stream->r_frame_rate.num;
  video.rate_den = stream->r_frame_rate.den;
  video.avg_rate_num = stream->avg_frame_rate.num;
  video.avg_rate_den = stream->avg_frame_rate.den;
  const AVRational sar = av_guess_sample_aspect_ratio(d.format, d.format->streams[index], nullptr);
  video.sar_num = sar.num;
  video.sar_den = sar.den;
  video.nb_frames = stream->nb_frames;
  // A stream's duration counts time base units, so 2000 at 1/1000 is 2 seconds; the file's own
  // counts AV_TIME_BASE units.
  video.seconds =
      stream->duration != AV_NOPTS_VALUE
          ? static_cast<double>(stream->duration) * stream->time_base.num / stream->time_base.den
          : static_cast<double>(d.format->duration) / AV_TIME_BASE;

  // Takes every frame that is ready. EAGAIN (more input needed) and EOF (fully flushed) both end
  // it normally; another error makes the whole decode fail.
  const auto drain = [&]() -> bool {
    for (;;) {
      const int got = avcodec_receive_frame(d.codec, d.frame);
      if (got == AVERROR(EAGAIN) || got == AVERROR_EOF) return true;
      if (got < 0) return false;
      // The count before the push is this frame's index: with keep_pixels_from at 199, the 200th
      // frame is the first to keep its pixels.
      Keep(d, video, video.frames.size() >= keep_pixels_from);
    }
  };
  while (av_read_frame(d.format, d.packet) >= 0) {
    const bool ours = d.packet->stream_index == index;
    const int sent = ours ? avcodec_send_packet(d.codec, d.packet) : 0;
    av_packet_unref(d.packet);
    if (sent < 0 || !drain()) return std::nullopt;
  }
  // A null packet tells the decoder that the input has ended, so that it hands out frames it was
  // still holding back, such as reordered ones; without it the last frames could be missing.
  avcodec_send_packet(d.codec, nullptr);
  if (!drain()) return std::nullopt;
  return video;
}

std::optional<DecodedGif> DecodeGif(const std::filesystem::path& path) {
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) return std::nullopt;
  std::unique_ptr<GifFileType, void (*)(GifFileType*)> closer(gif, [](GifFileType* g) {
    int ignored = 0;
    DGifCloseFile(g, &ignored);
  });
  if (DGifSlurp(gif) != GIF_OK) return std::nullopt;
  DecodedGif out;
  out.width = gif->SWidth;
  out.height = gif->SHeight;
  std::vector<uint32_t>& canvas = out.canvas;
  canvas.resize(static_cast<size_t>(out.width) * static_cast<size_t>(out.height));
  for (int i = 0; i < gif->ImageCount; ++i) {
    const SavedImage& image = gif->SavedImages[i];
    GraphicsControlBlock control{};
    DGifSavedExtensionToGCB(gif, i, &control);
    const ColorMapObject* map =
        image.ImageDesc.ColorMap ? image.ImageDesc.ColorMap : gif->SColorMap;
    if (!map) return std::nullopt;
    const GifImageDesc& desc = image.ImageDesc;
    for (int y = 0; y < desc.Height; ++y) {
      for (int x = 0; x < desc.Width; ++x) {
        const GifByteType index = image.RasterBits[y * desc.Width + x];
        // Checked before the lookup, because a one-byte index can lie beyond a table of fewer than
        // 256 colours.
        if (index >= map->ColorCount) return std::nullopt;
        const GifColorType c = map->Colors[index];
        // A picture may cover just part of the screen, so its pixels are offset by Left and Top,
        // and what earlier pictures drew elsewhere stays. At width 720, a picture at Left 10, Top
        // 2 starts at element 1450.
        canvas[static_cast<size_t>(desc.Top + y) * static_cast<size_t>(out.width) +
               static_cast<size_t>(desc.Left + x)] =
            static_cast<uint32_t>(c.Red) << 16 | static_cast<uint32_t>(c.Green) << 8 | c.Blue;
      }
    }
    out.pictures.push_back({control.DelayTime, map->ColorCount});
  }
  return out;
}

}  // namespace emag::testing
