// The sound track of a movie as a mixer stream: FFmpeg decodes the movie's
// audio from the shared file bytes and converts it to stereo float frames
// at the track's own rate. The mixer reads it like any streamed sound.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/movies/ffmpeg_library.h"
#include "platform/movies/movie_io.h"
#include "platform/sound/sound_decoder.h"

namespace {

class MovieSoundDecoder final : public SoundDecoder {
 public:
  ~MovieSoundDecoder() override {
    Ffmpeg().swr_free(&resampler_);
    Ffmpeg().av_packet_free(&packet_);
    Ffmpeg().av_frame_free(&frame_);
    Ffmpeg().avcodec_free_context(&codec_);
    Ffmpeg().avformat_close_input(&format_);
    if (io_) Ffmpeg().av_freep(&io_->buffer);
    Ffmpeg().avio_context_free(&io_);
  }

  bool Open(const SoundBytes& bytes, std::string* error) {
    reader_.bytes = bytes;
    constexpr int kBufferSize = 1 << 16;
    auto* buffer = static_cast<uint8_t*>(Ffmpeg().av_malloc(kBufferSize));
    io_ = Ffmpeg().avio_alloc_context(buffer, kBufferSize, 0, &reader_, MovieReadPacket, nullptr, MovieSeekFile);
    if (io_ == nullptr) {
      Ffmpeg().av_free(buffer);
      return Fail(error);
    }
    format_ = Ffmpeg().avformat_alloc_context();
    if (format_ == nullptr) return Fail(error);
    format_->pb = io_;
    if (Ffmpeg().avformat_open_input(&format_, nullptr, nullptr, nullptr) < 0) return Fail(error);
    if (Ffmpeg().avformat_find_stream_info(format_, nullptr) < 0) return Fail(error);
    const AVCodec* decoder = nullptr;
    stream_ = Ffmpeg().av_find_best_stream(format_, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
    if (stream_ < 0 || decoder == nullptr) {
      if (error) *error = "the movie has no sound track";
      return false;
    }
    AVStream* stream = format_->streams[stream_];
    codec_ = Ffmpeg().avcodec_alloc_context3(decoder);
    if (codec_ == nullptr || Ffmpeg().avcodec_parameters_to_context(codec_, stream->codecpar) < 0 ||
        Ffmpeg().avcodec_open2(codec_, decoder, nullptr) < 0)
      return Fail(error);
    if (codec_->sample_rate <= 0 || codec_->sample_rate > 384000 || codec_->ch_layout.nb_channels <= 0)
      return Fail(error);
    // A mono track is spread to both sides at its full level, as the other
    // decoders do (the resampler's own upmix would lower it by 3 dB).
    mono_ = codec_->ch_layout.nb_channels == 1;
    AVChannelLayout out;
    Ffmpeg().av_channel_layout_default(&out, mono_ ? 1 : 2);
    if (Ffmpeg().swr_alloc_set_opts2(&resampler_, &out, AV_SAMPLE_FMT_FLT, codec_->sample_rate, &codec_->ch_layout,
                                     codec_->sample_fmt, codec_->sample_rate, 0, nullptr) < 0 ||
        Ffmpeg().swr_init(resampler_) < 0)
      return Fail(error);
    frame_ = Ffmpeg().av_frame_alloc();
    packet_ = Ffmpeg().av_packet_alloc();
    if (frame_ == nullptr || packet_ == nullptr) return Fail(error);
    rate = codec_->sample_rate;
    timeBase_ = av_q2d(stream->time_base);
    start_ = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
      frames = static_cast<int64_t>(static_cast<double>(stream->duration) * timeBase_ * rate + 0.5);
    } else if (format_->duration != AV_NOPTS_VALUE && format_->duration > 0) {
      frames = format_->duration * rate / AV_TIME_BASE;
    }
    return true;
  }

  int64_t Read(float* stereo, int64_t count) override {
    int64_t done = 0;
    while (done < count) {
      if (pendingAt_ >= pendingFrames_ && !DecodeMore()) break;
      const int64_t n = std::min(count - done, pendingFrames_ - pendingAt_);
      std::memcpy(stereo + done * 2, pending_.data() + pendingAt_ * 2, static_cast<size_t>(n) * 2 * sizeof(float));
      pendingAt_ += n;
      position_ += n;
      done += n;
    }
    return done;
  }

  bool Seek(int64_t frame) override {
    if (frame < 0) return false;
    const int64_t ts = start_ + static_cast<int64_t>(static_cast<double>(frame) / rate / timeBase_);
    if (Ffmpeg().av_seek_frame(format_, stream_, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
        Ffmpeg().av_seek_frame(format_, stream_, start_, AVSEEK_FLAG_BACKWARD) < 0)
      return false;
    Ffmpeg().avcodec_flush_buffers(codec_);
    Ffmpeg().swr_init(resampler_);
    ended_ = false;
    pendingAt_ = pendingFrames_ = 0;
    position_ = -1;  // taken from the next decoded frame
    // Decoded frames before the target are dropped.
    while (true) {
      if (pendingAt_ >= pendingFrames_ && !DecodeMore()) return false;
      const int64_t skip = std::min(frame - position_, pendingFrames_ - pendingAt_);
      if (skip <= 0) return true;
      pendingAt_ += skip;
      position_ += skip;
    }
  }

 private:
  bool Fail(std::string* error) {
    if (error) *error = "damaged movie sound";
    return false;
  }

  // Decodes the next frame of the track into `pending_`; false at the end.
  bool DecodeMore() {
    while (!ended_) {
      int result = Ffmpeg().avcodec_receive_frame(codec_, frame_);
      if (result == 0) {
        if (position_ < 0) {
          int64_t pts = frame_->best_effort_timestamp;
          if (pts == AV_NOPTS_VALUE) pts = frame_->pts;
          position_ = pts == AV_NOPTS_VALUE
                          ? 0
                          : std::max<int64_t>(
                                0, static_cast<int64_t>(static_cast<double>(pts - start_) * timeBase_ * rate + 0.5));
        }
        const int capacity = Ffmpeg().swr_get_out_samples(resampler_, frame_->nb_samples);
        if (capacity <= 0) continue;
        pending_.resize(static_cast<size_t>(capacity) * 2);
        uint8_t* out[1] = {reinterpret_cast<uint8_t*>(pending_.data())};
        const int got = Ffmpeg().swr_convert(resampler_, out, capacity,
                                             const_cast<const uint8_t**>(frame_->extended_data), frame_->nb_samples);
        if (got <= 0) continue;
        if (mono_) {
          // Backwards, so that no sample is overwritten before it is spread.
          for (size_t i = static_cast<size_t>(got); i-- > 0;) {
            const float v = pending_[i];
            pending_[i * 2] = v;
            pending_[i * 2 + 1] = v;
          }
        }
        pendingAt_ = 0;
        pendingFrames_ = got;
        return true;
      }
      if (result == AVERROR_EOF) {
        ended_ = true;
        break;
      }
      if (result != AVERROR(EAGAIN)) {
        ended_ = true;
        break;
      }
      result = Ffmpeg().av_read_frame(format_, packet_);
      if (result < 0) {
        Ffmpeg().avcodec_send_packet(codec_, nullptr);  // drain what the decoder holds
        continue;
      }
      if (packet_->stream_index == stream_) Ffmpeg().avcodec_send_packet(codec_, packet_);
      Ffmpeg().av_packet_unref(packet_);
    }
    return false;
  }

  MovieMemoryFile reader_;
  AVIOContext* io_ = nullptr;
  AVFormatContext* format_ = nullptr;
  AVCodecContext* codec_ = nullptr;
  SwrContext* resampler_ = nullptr;
  AVFrame* frame_ = nullptr;
  AVPacket* packet_ = nullptr;
  int stream_ = -1;
  double timeBase_ = 0.0;
  int64_t start_ = 0;
  std::vector<float> pending_;  // converted stereo frames not yet read
  int64_t pendingAt_ = 0;
  int64_t pendingFrames_ = 0;
  int64_t position_ = 0;  // the frame `pending_[pendingAt_]` is
  bool ended_ = false;
  bool mono_ = false;
};

}  // namespace

std::unique_ptr<SoundDecoder> OpenMovieSoundDecoder(const SoundBytes& bytes, std::string* error) {
  if (!LoadFfmpeg()) {
    if (error) *error = "the movie libraries could not be loaded";
    return nullptr;
  }
  auto d = std::make_unique<MovieSoundDecoder>();
  if (!d->Open(bytes, error)) return nullptr;
  return d;
}
