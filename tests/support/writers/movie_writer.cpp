/*
 * Encodes a test movie with FFmpeg. A Writer owns the muxer, encoder, frame and packet and
 * releases them on every return. WriteTestMovie sets up an MPEG-4 video stream and, with a tone, a
 * raw PCM audio stream, then writes the header. It encodes each flat grey frame and drains the
 * encoder's packets into the file, then flushes the encoder. Last, it writes the whole audio track
 * and the trailer. Any failing step returns false and leaves cleanup to the Writer.
 */
#include "support/writers/movie_writer.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
}

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

namespace {

// The destructor runs whatever state setup reached: the free functions accept pointers that were
// never allocated.
struct Writer {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  AVFrame* frame = nullptr;
  AVPacket* packet = nullptr;
  AVStream* stream = nullptr;

  ~Writer() {
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&codec);
    if (format) {
      // The file handle exists only after avio_open succeeded, so pb is checked before it is
      // closed.
      if (format->pb) avio_closep(&format->pb);
      avformat_free_context(format);
    }
  }

  bool Drain() {
    // This moves every packet the encoder has ready into the file, rescaling timestamps from the
    // codec's 1/fps base to the stream's base. It stops when receive_packet reports anything but
    // success, such as needing more input or end of stream.
    while (avcodec_receive_packet(codec, packet) == 0) {
      av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
      packet->stream_index = stream->index;
      if (av_interleaved_write_frame(format, packet) < 0) return false;
    }
    return true;
  }
};

}  // namespace

bool WriteTestMovie(const std::string& path, int32_t frames, int32_t fps, int32_t width, int32_t height,
                    double toneHz) {
  Writer w;
  if (avformat_alloc_output_context2(&w.format, nullptr, "avi", path.c_str()) < 0) return false;
  const AVCodec* encoder = avcodec_find_encoder(AV_CODEC_ID_MPEG4);
  if (encoder == nullptr) return false;
  w.stream = avformat_new_stream(w.format, nullptr);
  w.codec = avcodec_alloc_context3(encoder);
  if (w.stream == nullptr || w.codec == nullptr) return false;
  w.codec->width = width;
  w.codec->height = height;
  // With time base 1/fps and pts k, frame k is shown at k/fps seconds.
  w.codec->time_base = AVRational{1, fps};
  w.codec->framerate = AVRational{fps, 1};
  w.codec->pix_fmt = AV_PIX_FMT_YUV420P;
  // A GOP of 1 makes every frame a keyframe, and no B-frames keeps packets in frame order.
  w.codec->gop_size = 1;
  w.codec->max_b_frames = 0;
  w.codec->bit_rate = 400000;
  if (avcodec_open2(w.codec, encoder, nullptr) < 0) return false;
  // The parameters are copied only after avcodec_open2, so the stream gets what opening the
  // encoder filled in.
  if (avcodec_parameters_from_context(w.stream->codecpar, w.codec) < 0) return false;
  w.stream->time_base = w.codec->time_base;
  AVStream* audio = nullptr;
  if (toneHz > 0) {
    audio = avformat_new_stream(w.format, nullptr);
    if (audio == nullptr) return false;
    AVCodecParameters* a = audio->codecpar;
    // The audio stream has no encoder. Its parameters are set by hand and its packets are written
    // raw: block_align 2 is one 16-bit mono sample, and the bit rate is 22050 * 16 = 352800.
    a->codec_type = AVMEDIA_TYPE_AUDIO;
    a->codec_id = AV_CODEC_ID_PCM_S16LE;
    a->sample_rate = kTestMovieSoundRate;
    av_channel_layout_default(&a->ch_layout, 1);
    a->bits_per_coded_sample = 16;
    a->block_align = 2;
    a->bit_rate = int64_t{kTestMovieSoundRate} * 16;
    audio->time_base = AVRational{1, kTestMovieSoundRate};
  }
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
    for (int32_t y = 0; y < height; ++y)
      std::memset(w.frame->data[0] + y * w.frame->linesize[0], MovieFrameLevel(k), width);
    // Chroma at 128 is neutral, so the picture is pure grey. In 4:2:0, both chroma dimensions are
    // halved.
    for (int32_t plane = 1; plane <= 2; ++plane)
      for (int32_t y = 0; y < height / 2; ++y)
        std::memset(w.frame->data[plane] + y * w.frame->linesize[plane], 128, width / 2);
    w.frame->pts = k;
    if (avcodec_send_frame(w.codec, w.frame) < 0 || !w.Drain()) return false;
  }
  // A null frame starts the encoder's flush, and the following Drain collects the packets still
  // held back.
  avcodec_send_frame(w.codec, nullptr);
  if (!w.Drain()) return false;
  if (audio != nullptr) {
    // The whole track in packets of a tenth of a second.
    const int64_t total = int64_t{kTestMovieSoundRate} * frames / fps;
    for (int64_t at = 0; at < total; at += kTestMovieSoundRate / 10) {
      const int64_t n = std::min<int64_t>(kTestMovieSoundRate / 10, total - at);
      std::vector<uint8_t> pcm(static_cast<size_t>(n) * 2);
      for (int64_t i = 0; i < n; ++i) {
        const auto s =
            static_cast<int16_t>(std::lround(16000.0 * std::sin(2 * M_PI * toneHz * (at + i) / kTestMovieSoundRate)));
        pcm[static_cast<size_t>(i) * 2] = static_cast<uint8_t>(s);
        // Each sample is stored little-endian, low byte first.
        pcm[static_cast<size_t>(i) * 2 + 1] = static_cast<uint8_t>(static_cast<uint16_t>(s) >> 8);
      }
      if (av_new_packet(w.packet, static_cast<int>(pcm.size())) < 0) return false;
      std::memcpy(w.packet->data, pcm.data(), pcm.size());
      w.packet->stream_index = audio->index;
      // Timestamps are rescaled to audio->time_base because writing the header may have changed
      // that base.
      w.packet->pts = w.packet->dts = av_rescale_q(at, AVRational{1, kTestMovieSoundRate}, audio->time_base);
      w.packet->duration = av_rescale_q(n, AVRational{1, kTestMovieSoundRate}, audio->time_base);
      if (av_interleaved_write_frame(w.format, w.packet) < 0) return false;
    }
  }
  return av_write_trailer(w.format) == 0;
}
