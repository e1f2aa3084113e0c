// The sound track of a movie as a mixer stream: FFmpeg decodes the movie's
// audio from the shared file bytes and converts it to stereo float frames
// at the track's own rate. The mixer reads it like any streamed sound.
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/movies/ffmpeg_library.h"
#include "platform/movies/movie_decoder.h"
#include "platform/sound/sound_decoder.h"

namespace {

class MovieSoundDecoder final : public SoundDecoder {
 public:
  ~MovieSoundDecoder() override { Ffmpeg().swr_free(&resampler_); }

  bool Open(const SoundBytes& bytes, std::string* error) {
    switch (movie_.Open(bytes, AVMEDIA_TYPE_AUDIO)) {
      case MovieOpenResult::Opened: break;
      case MovieOpenResult::NoStream:
        if (error) *error = "the movie has no sound track";
        return false;
      case MovieOpenResult::Failed: return Fail(error);
    }
    AVCodecContext* codec = movie_.codec;
    const AVStream* stream = movie_.format->streams[movie_.stream];
    if (codec->sample_rate <= 0 || codec->sample_rate > 384000 || codec->ch_layout.nb_channels <= 0) return Fail(error);
    // A mono track is spread to both sides at its full level, as the other
    // decoders do (the resampler's own upmix would lower it by 3 dB).
    mono_ = codec->ch_layout.nb_channels == 1;
    AVChannelLayout out;
    Ffmpeg().av_channel_layout_default(&out, mono_ ? 1 : 2);
    if (Ffmpeg().swr_alloc_set_opts2(&resampler_, &out, AV_SAMPLE_FMT_FLT, codec->sample_rate, &codec->ch_layout,
                                     codec->sample_fmt, codec->sample_rate, 0, nullptr) < 0 ||
        Ffmpeg().swr_init(resampler_) < 0)
      return Fail(error);
    rate = codec->sample_rate;
    timeBase_ = av_q2d(stream->time_base);
    start_ = stream->start_time != AV_NOPTS_VALUE ? stream->start_time : 0;
    if (stream->duration != AV_NOPTS_VALUE && stream->duration > 0) {
      frames = static_cast<int64_t>(static_cast<double>(stream->duration) * timeBase_ * rate + 0.5);
    } else if (movie_.format->duration != AV_NOPTS_VALUE && movie_.format->duration > 0) {
      frames = movie_.format->duration * rate / AV_TIME_BASE;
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
    if (Ffmpeg().av_seek_frame(movie_.format, movie_.stream, ts, AVSEEK_FLAG_BACKWARD) < 0 &&
        Ffmpeg().av_seek_frame(movie_.format, movie_.stream, start_, AVSEEK_FLAG_BACKWARD) < 0)
      return false;
    Ffmpeg().avcodec_flush_buffers(movie_.codec);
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
      if (!movie_.ReceiveFrame()) {
        ended_ = true;
        break;
      }
      if (position_ < 0) {
        int64_t pts = movie_.frame->best_effort_timestamp;
        if (pts == AV_NOPTS_VALUE) pts = movie_.frame->pts;
        position_ = pts == AV_NOPTS_VALUE
                        ? 0
                        : std::max<int64_t>(
                              0, static_cast<int64_t>(static_cast<double>(pts - start_) * timeBase_ * rate + 0.5));
      }
      const int capacity = Ffmpeg().swr_get_out_samples(resampler_, movie_.frame->nb_samples);
      if (capacity <= 0) continue;
      pending_.resize(static_cast<size_t>(capacity) * 2);
      uint8_t* out[1] = {reinterpret_cast<uint8_t*>(pending_.data())};
      const int got =
          Ffmpeg().swr_convert(resampler_, out, capacity, const_cast<const uint8_t**>(movie_.frame->extended_data),
                               movie_.frame->nb_samples);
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
    return false;
  }

  MovieStreamDecoder movie_;
  SwrContext* resampler_ = nullptr;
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
