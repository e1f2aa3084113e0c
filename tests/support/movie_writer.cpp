/*
 * Encodes a flat grey test movie with FFmpeg. The output context, the MPEG-4 encoder and the file
 * are opened in that order; each frame is painted and sent to the encoder, Drain writes each
 * packet the encoder yields, and a final flush and the trailer complete the file. Writer owns
 * every FFmpeg object, so any early false return frees whatever was allocated up to that point.
 */
#include "support/movie_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <cstring>

namespace {

struct Writer {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  AVStream* stream = nullptr;

  // These FFmpeg free functions take the pointer's address, null it and accept null, so a Writer
  // that was only partly built is torn down too.
  ~Writer() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    if (format) {
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }

  bool Drain() {
    // Takes packets until the encoder needs more input or is empty; timestamps go from the codec's
    // 1/fps base to the stream's, which writing the header may have changed.
    while (avcodec_receive_packet(codec, packet) == 0) {
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(format, packet) < 0) return false;
    }
    return true;
  }
};

}  // namespace

bool WriteTestMovie(const std::string& path, int32_t frames, int32_t fps, int32_t width, int32_t height) {
  Writer w;
  if (avformat_alloc_output_context2(&w.format, nullptr, "avi", path.c_str()) < 0) return false;
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (encoder == nullptr) return false;
  w.stream = avformat_new_stream(w.format, nullptr);
  w.codec = avcodec_alloc_context3(encoder);
  if (w.stream == nullptr || w.codec == nullptr) return false;
  w.codec->width = width;
  w.codec->height = height;
  w.codec->time_base = AVRational{1, fps};
  w.codec->framerate = AVRational{fps, 1};
  w.codec->pix_fmt = AV_PIX_FMT_YUV420P;
  // Each frame is a key frame and there are no B-frames, so packets come out in frame order.
  w.codec->gop_size = 1;
  w.codec->max_b_frames = 0;
  w.codec->bit_rate = 400000;
  if (avcodec_open2(w.codec, encoder, nullptr) < 0) return false;
  if (avcodec_parameters_from_context(w.stream->codecpar, w.codec) < 0) return false;
  w.stream->time_base = w.codec->time_base;
  if (avio_open(&w.format->pb, path.c_str(), AVIO_FLAG_WRITE) < 0) return false;
  if (avformat_write_header(w.format, nullptr) < 0) return false;
  w.frame = av_frame_alloc();
  w.packet = av_packet_alloc();
  w.frame->format = w.codec->pix_fmt;
  w.frame->width = width;
  w.frame->height = height;
  if (av_frame_get_buffer(w.frame, 0) < 0) return false;
  for (int32_t k = 0; k < frames; ++k) {
    if (av_frame_make_writable(w.frame) < 0) return false;
    // The luma rows get the frame's level and both chroma planes 128, which means no colour; rows
    // are stepped by linesize because they may be padded. Frame 2 gets 20 + 40 * 2 = 100.
    for (int32_t y = 0; y < height; ++y) std::memset(w.frame->data[0] + y * w.frame->linesize[0], MovieFrameLevel(k), width);
    for (int32_t plane = 1; plane <= 2; ++plane)
      for (int32_t y = 0; y < height / 2; ++y) std::memset(w.frame->data[plane] + y * w.frame->linesize[plane], 128, width / 2);
    w.frame->pts = k;
    if (avcodec_send_frame(w.codec, w.frame) < 0 || !w.Drain()) return false;
  }
  // A null frame puts the encoder in flush mode, so the Drain below receives the packets it still
  // holds.
  avcodec_send_frame(w.codec, nullptr);
  if (!w.Drain()) return false;
  return av_write_trailer(w.format) == 0;
}
