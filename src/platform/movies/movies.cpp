/*
 * Keeps every loaded movie in a map keyed by its image handle and decodes its video frames into
 * that image's pixel store. The position is an anchored clock: `clockStartMs` at platform time
 * `clockStartUs`, advanced by elapsed time times `speed` while playing. Every change of play
 * state, speed or position re-anchors first, so time already played keeps its old rate. Queries
 * call Update, which decodes up to the clock through ShowPosition and marks the end. The sound
 * track is a separate mixer sound, put back in step by SyncSound after each change.
 */
#include "platform/movies/movies.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "platform/data_files.h"
#include "platform/movies/ffmpeg_library.h"
#include "platform/movies/movie_decoder.h"
#include "platform/owned_handle.h"
#include "platform/platform.h"
#include "platform/render/renderer.h"

namespace {

struct Movie {
  MovieStreamDecoder video;  // the sound track shares its file's bytes
  SwsContext* scaler = nullptr;
  std::weak_ptr<PixelStore> pixels;
  int32_t width = 0, height = 0;
  double timeBase = 0.0;     // seconds per pts unit
  int64_t shownMs = -1;      // the position of the frame in the image
  int64_t nextFrameMs = -1;  // the position of the decoded frame not yet shown
  bool exhausted = false;    // no frame left to decode
  bool ended = false;        // the clock has passed the last frame
  bool playing = false;
  double speed = 1.0;
  int64_t clockStartUs = 0;  // platform time when the position was anchored
  int64_t clockStartMs = 0;  // position at that time
  int32_t volume = 10000;
  int32_t totalMs = 0;
  int32_t totalFrames = 0;
  int32_t sound = -1;     // the sound track in the mixer, -1 without one (the pixels own it)
  int32_t soundRate = 0;  // its own rate in Hz

  ~Movie() { Ffmpeg().sws_freeContext(scaler); }
};

// A function-local static, so the map is built on first use.
std::map<int32_t, std::unique_ptr<Movie>>& Movies() {
  static std::map<int32_t, std::unique_ptr<Movie>> movies;
  return movies;
}

// The movie of an image handle, or null (a deleted image drops its movie).
Movie* Find(int32_t image) {
  auto& movies = Movies();
  auto it = movies.find(image);
  if (it == movies.end()) return nullptr;
  ImageRecord* record = FindImage(image);
  // A store that no longer matches the image's means the image was deleted or replaced; the stale
  // movie is erased here, so every entry point treats it as gone.
  if (record == nullptr || record->view.store != it->second->pixels.lock()) {
    movies.erase(it);
    return nullptr;
  }
  return it->second.get();
}

// Milliseconds from the stream's start: pts 3003 with a time base of 1/30000 and start 0 gives
// 3003 × 1000 / 30000 = 100.1, rounded to 100.
int64_t FrameMs(const Movie& m, const AVFrame* frame) {
  int64_t pts = frame->best_effort_timestamp;
  if (pts == AV_NOPTS_VALUE) pts = frame->pts;
  if (pts == AV_NOPTS_VALUE) return 0;
  int64_t start = m.video.format->streams[m.video.stream]->start_time;
  if (start != AV_NOPTS_VALUE) pts -= start;
  return static_cast<int64_t>(pts * m.timeBase * 1000.0 + 0.5);
}

void ShowFrame(Movie& m) {
  auto store = m.pixels.lock();
  if (!store) return;
  // The cached scaler is reused while the frame's size and format stay the same; the frame is
  // scaled to the size read from the codec at open.
  m.scaler = Ffmpeg().sws_getCachedContext(m.scaler, m.video.frame->width, m.video.frame->height,
                                           static_cast<AVPixelFormat>(m.video.frame->format), m.width, m.height,
                                           AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (m.scaler == nullptr) return;
  // Packed RGBA with a stride of four bytes per pixel, one plane only.
  std::vector<uint8_t> rgba(static_cast<size_t>(m.width) * static_cast<size_t>(m.height) * 4);
  uint8_t* planes[4] = {rgba.data(), nullptr, nullptr, nullptr};
  int strides[4] = {m.width * 4, 0, 0, 0};
  Ffmpeg().sws_scale(m.scaler, m.video.frame->data, m.video.frame->linesize, 0, m.video.frame->height, planes, strides);
  for (int32_t y = 0; y < m.height; ++y) {
    uint32_t* row = store->Row(y);
    const uint8_t* src = rgba.data() + static_cast<size_t>(y) * static_cast<size_t>(m.width) * 4;
    // Alpha is forced opaque, and each pixel is repacked into the store's own format.
    for (int32_t x = 0; x < m.width; ++x) row[x] = PackPixel(src[4 * x], src[4 * x + 1], src[4 * x + 2], 255);
  }
}

// Brings the image to the frame of position `ms`.
void ShowPosition(Movie& m, int64_t ms) {
  // Decodes frames until the next one lies after `ms`; each frame at or before `ms` is drawn in
  // turn. `nextFrameMs` keeps a frame decoded ahead across calls, so it is not lost when the clock
  // has not reached it yet.
  while (!m.exhausted) {
    if (m.nextFrameMs < 0) {
      if (!m.video.ReceiveFrame()) {
        m.exhausted = true;
        break;
      }
      m.nextFrameMs = FrameMs(m, m.video.frame);
    }
    // Without a shown frame, the first decoded frame is drawn even if it lies after `ms`: a seek
    // to 0 in a movie whose first frame is at 40 ms still shows that frame.
    if (m.nextFrameMs > ms && m.shownMs >= 0) break;
    ShowFrame(m);
    m.shownMs = m.nextFrameMs;
    m.nextFrameMs = -1;
  }
}

int64_t ClockPosition(const Movie& m) {
  if (!m.playing) return m.clockStartMs;
  int64_t elapsedUs = PlatformGetTimeUs() - m.clockStartUs;
  // 1.5 s elapsed at speed 2 adds 3000 ms to the anchored position.
  return m.clockStartMs + static_cast<int64_t>(elapsedUs / 1000.0 * m.speed);
}

// Call it with the current clock position before changing `playing` or `speed`; otherwise time
// already played would be rescaled.
void Anchor(Movie& m, int64_t ms) {
  m.clockStartMs = ms;
  m.clockStartUs = PlatformGetTimeUs();
}

// The sound track follows the pictures: it plays while they play, from their
// position and at their speed; otherwise it is stopped.
void SyncSound(Movie& m) {
  if (m.sound == -1) return;
  if (!m.playing || m.speed <= 0.0) {
    PlatformStopSound(m.sound);
    return;
  }
  // The speed is applied as a frequency: a 44100 Hz track at speed 1.5 plays at 66150 Hz.
  PlatformSetSoundFrequency(static_cast<int32_t>(std::lround(m.soundRate * m.speed)), m.sound);
  PlatformSetSoundPosition(static_cast<int32_t>(ClockPosition(m)), m.sound);
  PlatformPlaySound(m.sound, 1, 0);
}

// Volume 2500 gives 255 × sqrt(0.25), about 128.
void SetSoundVolume(Movie& m) {
  if (m.sound == -1) return;
  // 0..10000 as amplitude: the mixer's volume curve is the square of v / 255.
  PlatformSetSoundVolume(static_cast<int32_t>(std::lround(255.0 * std::sqrt(m.volume / 10000.0))), m.sound);
}

// Follows the clock; a movie that reached its end stops there.
void Update(Movie& m) {
  if (!m.playing) return;
  int64_t ms = ClockPosition(m);
  ShowPosition(m, ms);
  // The end needs both exhausted decoding and a clock past `totalMs` and past the last shown
  // frame, since `totalMs` can be 0 or short when the container gives no duration.
  if (m.exhausted && ms >= std::max<int64_t>(m.totalMs, m.shownMs + 1)) {
    m.ended = true;
    m.playing = false;
    // Clamped so the position reported after the end is no more than `totalMs`.
    Anchor(m, std::min<int64_t>(ms, m.totalMs));
    SyncSound(m);
  }
}

// Seeks to timestamp 0 and decodes forward to `ms`; the flush drops frames still held from the old
// position.
void Rewind(Movie& m, int64_t ms) {
  Ffmpeg().av_seek_frame(m.video.format, m.video.stream, 0, AVSEEK_FLAG_BACKWARD);
  Ffmpeg().avcodec_flush_buffers(m.video.codec);
  m.exhausted = false;
  m.ended = false;
  m.shownMs = -1;
  m.nextFrameMs = -1;
  ShowPosition(m, ms);
}

}  // namespace

// The whole file is read into memory, because the pictures and the sound track each read it
// through their own decoder.
int32_t PlatformLoadMovie(std::string_view pathUtf8) {
  if (!LoadFfmpeg()) return -1;
  auto movie = std::make_unique<Movie>();
  int32_t handle = GameFileOpen(pathUtf8, 0);
  if (handle == 0) return -1;
  int64_t size = GameFileSize(pathUtf8);
  std::vector<uint8_t> bytes;
  if (size > 0) {
    bytes.resize(static_cast<size_t>(size));
    int64_t read = GameFileRead(bytes.data(), size, handle);
    // A short read shrinks the buffer, and a failed read leaves it empty, which returns -1.
    bytes.resize(static_cast<size_t>(std::max<int64_t>(read, 0)));
  }
  PlatformCloseHandle(handle);
  if (bytes.empty()) return -1;
  const auto file = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  if (movie->video.Open(file, AVMEDIA_TYPE_VIDEO) != MovieOpenResult::Opened) return -1;
  const AVStream* stream = movie->video.format->streams[movie->video.stream];
  movie->width = movie->video.codec->width;
  movie->height = movie->video.codec->height;
  if (movie->width <= 0 || movie->height <= 0 || movie->width > 8192 || movie->height > 8192) return -1;
  movie->timeBase = av_q2d(stream->time_base);
  // The container's duration is in microseconds; the stream's own duration, when known, takes its
  // place.
  if (movie->video.format->duration != AV_NOPTS_VALUE)
    movie->totalMs = static_cast<int32_t>(movie->video.format->duration / 1000);
  if (stream->duration != AV_NOPTS_VALUE) {
    movie->totalMs = static_cast<int32_t>(stream->duration * movie->timeBase * 1000.0 + 0.5);
  }
  movie->totalFrames = static_cast<int32_t>(stream->nb_frames);
  // Without a frame count, it is estimated: 10000 ms at 25 frames per second gives 250.
  if (movie->totalFrames <= 0 && stream->avg_frame_rate.den != 0) {
    movie->totalFrames = static_cast<int32_t>(movie->totalMs / 1000.0 * av_q2d(stream->avg_frame_rate) + 0.5);
  }
  // The sound track lives as long as the pictures: the pixels own it, so
  // deleting the image (an erased picture) silences it at once.
  auto sound = std::make_shared<OwnedHandle>(PlatformLoadMovieSound(file));
  // -1 when the file has no sound track.
  movie->sound = sound->get();
  if (movie->sound != -1) movie->soundRate = PlatformGetSoundFrequency(movie->sound);
  std::shared_ptr<PixelStore> store(new PixelStore(movie->width, movie->height, false, PackPixel(0, 0, 0, 255)),
                                    [sound](PixelStore* pixels) {
                                      delete pixels;
                                      sound->reset();
                                    });
  movie->pixels = store;
  int32_t image = AddImage(store);
  // On failure `store` is released here, so the sound handle goes with it.
  if (image <= 0) return -1;
  // The first frame is shown and the movie stays paused at 0.
  ShowPosition(*movie, 0);
  Anchor(*movie, 0);
  Movies()[image] = std::move(movie);
  return image;
}

int32_t PlatformPlayMovie(int32_t image, int32_t, int32_t) {
  Movie* m = Find(image);
  if (m == nullptr) return -1;
  if (m->playing) return 0;
  Anchor(*m, m->clockStartMs);
  // An ended movie is rewound only when its anchored position lies before `totalMs`; otherwise it
  // stays ended and does not play.
  m->playing = !m->ended || m->clockStartMs < m->totalMs;
  if (m->ended && m->playing) Rewind(*m, m->clockStartMs);
  m->playing = !m->ended;
  SyncSound(*m);
  return 0;
}

int32_t PlatformPauseMovie(int32_t image, int32_t) {
  Movie* m = Find(image);
  if (m == nullptr) return -1;
  Update(*m);
  // Freezes the position at the clock before `playing` is cleared.
  if (m->playing) Anchor(*m, ClockPosition(*m));
  m->playing = false;
  SyncSound(*m);
  return 0;
}

int32_t PlatformSeekMovie(int32_t image, int32_t ms) {
  Movie* m = Find(image);
  if (m == nullptr) return -1;
  int64_t target = std::max(0, ms);
  // Decoding only goes forward, so a backward seek, or one after the end, rewinds; a forward seek
  // decodes on from the current frame.
  if (target < m->shownMs || m->ended) {
    Rewind(*m, target);
  } else {
    ShowPosition(*m, target);
  }
  Anchor(*m, target);
  if (m->ended) m->playing = false;
  SyncSound(*m);
  return 0;
}

int32_t PlatformTellMovie(int32_t image) {
  Movie* m = Find(image);
  if (m == nullptr) return -1;
  Update(*m);
  // Update runs first, so a movie past its end reports a position no later than `totalMs`.
  return static_cast<int32_t>(ClockPosition(*m));
}

int32_t PlatformGetMovieState(int32_t image) {
  Movie* m = Find(image);
  if (m == nullptr) return -1;
  Update(*m);
  return m->playing ? 1 : 0;
}

int32_t PlatformSetMovieSpeed(int32_t image, double speed) {
  Movie* m = Find(image);
  if (m == nullptr) return -1;
  Anchor(*m, ClockPosition(*m));
  // A negative speed becomes 0, which freezes the clock and stops the sound.
  m->speed = std::max(0.0, speed);
  SyncSound(*m);
  return 0;
}

int32_t PlatformSetMovieVolume(int32_t volume, int32_t image) {
  Movie* m = Find(image);
  if (m == nullptr) return -1;
  m->volume = std::clamp(volume, 0, 10000);
  SetSoundVolume(*m);
  return 0;
}

int32_t PlatformGetMovieTotalFrames(int32_t image) {
  Movie* m = Find(image);
  return m == nullptr ? -1 : m->totalFrames;
}

int64_t PlatformGetMovieFrameTime(int32_t image) {
  Movie* m = Find(image);
  if (m == nullptr || m->totalFrames <= 0) return 0;
  // Microseconds per frame: 10000 ms over 250 frames gives 40000.
  return int64_t{m->totalMs} * 1000 / m->totalFrames;
}
