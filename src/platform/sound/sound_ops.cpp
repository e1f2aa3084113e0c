// The sound operations on handles: loading, duplicating, playing and the
// settings of each sound. Each takes the mixer's lock for the sound it
// touches.
#include <algorithm>
#include <cmath>
#include <mutex>

#include "platform/platform.h"
#include "platform/sound/sound.h"
#include "platform/sound/sound_mixer.h"

// Opens the audio output of the back end when it has one (sound_output.cpp).
void EnsureSoundOutput();

namespace {

// Load settings have their own lock, apart from the mixer's, so reading or changing them never
// waits on mixing. The old-curve setting lives in the mixer instead, because mixing reads it.
struct LoadSettings {
  std::mutex mutex;
  int32_t createType = 0;
  bool ignoreFileLoop = false;
  std::string lastError;
};

// Created once and never destroyed, like the mixer.
LoadSettings& Settings() {
  static LoadSettings& s = *new LoadSettings;
  return s;
}

// The handle's record: releasing the handle takes the sound out of the mixer.
struct SoundRecord final : PlatformHandleRecord {
  int32_t handle = -1;
  // The sound is moved out under the lock and destroyed after the lock is released, so freeing its
  // decoders and samples does not hold up mixing.
  ~SoundRecord() override {
    if (handle == -1) return;  // refused by the table: never entered the mixer
    std::unique_ptr<MixerSound> gone;
    {
      SoundMixer& m = Mixer();
      std::lock_guard lock(m.mutex);
      auto it = m.sounds.find(handle);
      if (it == m.sounds.end()) return;
      gone = std::move(it->second);
      m.sounds.erase(it);
    }
  }
  std::string Dump() const override { return "Sound " + std::to_string(handle); }
};

void RegisterSoundKind() {
  static std::once_flag once;
  std::call_once(once, [] {
    PlatformRegisterHandleType(kPlatformSoundKind, "Sound", kPlatformMaxHandlesPerKind);
    // Handles of this kind are never given out again, so a stale handle cannot reach a later
    // sound.
    PlatformSetHandleTypeNeverReused(kPlatformSoundKind);
  });
}

void SetError(std::string text) {
  auto& s = Settings();
  std::lock_guard lock(s.mutex);
  s.lastError = std::move(text);
}

// Voices for a new sound over `data`; null when a stream cannot be opened.
std::unique_ptr<MixerSound> MakeSound(const std::shared_ptr<SoundData>& data, int32_t bufferCount) {
  auto sound = std::make_unique<MixerSound>();
  sound->data = data;
  // A streamed sound gets exactly one voice, with its own decoder opened by data->open over the
  // shared bytes; the decoder's error text is dropped. Whole samples get bufferCount voices
  // clamped to 1..10, so 0 gives 1 voice and 20 gives 10.
  if (data->bytes && !data->pcm) {
    sound->voices.resize(1);
    std::string error;
    sound->voices[0].decoder = data->open(data->bytes, &error);
    if (!sound->voices[0].decoder) return nullptr;
  } else {
    sound->voices.resize(static_cast<size_t>(std::clamp(bufferCount, 1, 10)));
  }
  return sound;
}

void ApplyFileLoop(MixerSound& s) {
  const SoundData& d = *s.data;
  if (d.fileLoopStart >= 0) s.loopPos = d.fileLoopStart;
  // Example: LOOPSTART=1000 with LOOPLENGTH=5000 loops back to frame 1000 on reaching 6000.
  // LOOPLENGTH alone (5000) jumps at 5000 back to the existing loop position, which is 0 for a new
  // sound.
  if (d.fileLoopLength > 0) s.loopJump = std::max<int64_t>(d.fileLoopStart, 0) + d.fileLoopLength;
}

// The handle goes into the table and the sound into the mixer under the same lock, so no mix or
// handle lookup sees one without the other. raw->handle is set only on success, so the destructor
// of a refused record leaves the mixer alone.
int32_t AddSound(std::unique_ptr<MixerSound> sound) {
  RegisterSoundKind();
  auto record = std::make_unique<SoundRecord>();
  SoundRecord* raw = record.get();
  SoundMixer& m = Mixer();
  std::lock_guard lock(m.mutex);
  const int32_t handle = PlatformAddHandle(kPlatformSoundKind, std::move(record));
  // On failure the sound is dropped along with the local pointer.
  if (handle == -1) return -1;
  raw->handle = handle;
  m.sounds[handle] = std::move(sound);
  return handle;
}

int32_t LoadFromBytes(SoundBytes bytes, int32_t bufferCount, int32_t createType, bool ignoreFileLoop) {
  std::string error;
  // This decoder checks the data and supplies the rate, length and loop comments. For create type
  // 0 it also decodes everything; for any other type it is dropped, and each voice opens its own.
  std::unique_ptr<SoundDecoder> decoder = OpenSoundDecoder(bytes, &error);
  if (!decoder) {
    SetError(error);
    PlatformWriteLog("sound: " + error + "\n");
    return -1;
  }
  auto data = std::make_shared<SoundData>();
  data->rate = decoder->rate;
  data->frames = decoder->frames;
  data->fileLoopStart = decoder->loopStart;
  data->fileLoopLength = decoder->loopLength;
  if (createType == 0) {
    // Decoded whole, once; a length the header gives is not trusted for the
    // allocation, only for a first guess.
    auto pcm = std::make_shared<std::vector<float>>();
    // Reads 8192 frames at a time, so the buffer grows with what was actually decoded rather than
    // with the header's length.
    std::vector<float> chunk(8192 * 2);
    for (;;) {
      int64_t got = decoder->Read(chunk.data(), 8192);
      if (got <= 0) break;
      pcm->insert(pcm->end(), chunk.begin(), chunk.begin() + got * 2);
    }
    // The decoded count replaces the header's, so a header that claims more than the data holds is
    // corrected here.
    data->frames = static_cast<int64_t>(pcm->size() / 2);
    data->pcm = std::move(pcm);
  } else {
    data->bytes = std::move(bytes);
  }
  auto sound = MakeSound(data, bufferCount);
  if (!sound) return -1;
  // File loop points are copied onto this sound only; duplicates take them over with the sound's
  // other settings.
  if (!ignoreFileLoop) ApplyFileLoop(*sound);
  EnsureSoundOutput();
  return AddSound(std::move(sound));
}

// Runs `work` on the live sound under the mixer's lock; -1 when not live.
template <class Work>
int32_t WithSound(int32_t handle, Work&& work) {
  // The handle table's kind check comes first, then the mixer's map, so a handle of another kind
  // or an already released one gives -1. Otherwise the work's own result is returned: 0 for the
  // setters, the value for the getters.
  if (PlatformHandleKind(handle) != kPlatformSoundKind) return -1;
  SoundMixer& m = Mixer();
  std::lock_guard lock(m.mutex);
  auto it = m.sounds.find(handle);
  if (it == m.sounds.end()) return -1;
  return work(*it->second);
}

}  // namespace

void PlatformSetSoundCreateType(int32_t type) {
  auto& s = Settings();
  std::lock_guard lock(s.mutex);
  s.createType = type;
}

void PlatformSetSoundIgnoreFileLoop(int32_t ignore) {
  auto& s = Settings();
  std::lock_guard lock(s.mutex);
  s.ignoreFileLoop = ignore != 0;
}

void PlatformSetOldVolumeCurve(int32_t old) {
  SoundMixer& m = Mixer();
  std::lock_guard lock(m.mutex);
  m.oldVolumeCurve = old != 0;
}

int32_t PlatformLoadSoundFromMemory(const void* bytes, int64_t size, int32_t bufferCount, int32_t) {
  // Null or empty input fails without recording an error.
  if (!bytes || size <= 0) return -1;
  int32_t createType;
  bool ignore;
  {
    auto& s = Settings();
    std::lock_guard lock(s.mutex);
    // The settings are read once, at load time; changing them later affects only later loads.
    createType = s.createType;
    ignore = s.ignoreFileLoop;
  }
  const auto* p = static_cast<const uint8_t*>(bytes);
  // The bytes are copied, so the caller may free its buffer once this returns.
  auto shared = std::make_shared<const std::vector<uint8_t>>(p, p + size);
  return LoadFromBytes(std::move(shared), bufferCount, createType, ignore);
}

int32_t PlatformLoadMovieSound(std::shared_ptr<const std::vector<uint8_t>> bytes) {
  std::string error;
  std::unique_ptr<SoundDecoder> decoder = OpenMovieSoundDecoder(bytes, &error);
  if (!decoder) return -1;
  auto data = std::make_shared<SoundData>();
  data->rate = decoder->rate;
  data->frames = decoder->frames;
  data->bytes = std::move(bytes);
  // Voices of this sound open the movie decoder over the bytes instead of choosing one by
  // signature. No file loop points and no error text are recorded for a movie's sound.
  data->open = OpenMovieSoundDecoder;
  auto sound = MakeSound(data, 1);
  if (!sound) return -1;
  EnsureSoundOutput();
  return AddSound(std::move(sound));
}

int32_t PlatformLoadMusic(std::string_view pathUtf8) {
  std::vector<uint8_t> bytes;
  if (!PlatformReadWholeFile(pathUtf8, bytes)) {
    SetError("cannot read " + std::string(pathUtf8));
    return -1;
  }
  auto shared = std::make_shared<const std::vector<uint8_t>>(std::move(bytes));
  // Always streamed (type 2) with one voice, and the file's loop comments always apply, whatever
  // PlatformSetSoundIgnoreFileLoop says.
  return LoadFromBytes(std::move(shared), 1, 2, false);
}

std::string PlatformLastSoundError() {
  auto& s = Settings();
  std::lock_guard lock(s.mutex);
  return s.lastError;
}

int32_t PlatformDuplicateSound(int32_t handle, int32_t bufferCount) {
  std::unique_ptr<MixerSound> copy;
  // The copy is built under the lock but added after the lock is released, because AddSound takes
  // the same lock. Generated sounds are refused. Neither the position nor the plays are copied, so
  // the duplicate starts silent at position 0.
  if (WithSound(handle, [&](MixerSound& s) {
        if (s.data->generator) return -1;
        copy = MakeSound(s.data, bufferCount);
        if (!copy) return -1;
        copy->volume = s.volume;
        copy->pan = s.pan;
        copy->frequency = s.frequency;
        copy->loopPos = s.loopPos;
        copy->loopJump = s.loopJump;
        return 0;
      }) != 0)
    return -1;
  return AddSound(std::move(copy));
}

int32_t PlatformPlaySound(int32_t handle, int32_t playType, int32_t fromTop) {
  return WithSound(handle, [&](MixerSound& s) {
    // Only playType 3 loops; every other value plays once.
    StartVoiceLocked(s, playType == 3, fromTop != 0);
    return 0;
  });
}

int32_t PlatformStopSound(int32_t handle, int32_t) {
  return WithSound(handle, [&](MixerSound& s) {
    SoundVoice& last = s.voices[s.lastVoice];
    // Keeps the position of the last started play, so a later play with fromTop 0 goes on from
    // there; the other voices stop without saving theirs.
    if (last.active) s.position = last.pos;
    for (auto& v : s.voices) v.active = false;
    return 0;
  });
}

int32_t PlatformIsSoundPlaying(int32_t handle) {
  return WithSound(handle, [&](MixerSound& s) {
    return std::any_of(s.voices.begin(), s.voices.end(), [](const SoundVoice& v) { return v.active; }) ? 1 : 0;
  });
}

int32_t PlatformSetSoundVolume(int32_t volume, int32_t handle) {
  return WithSound(handle, [&](MixerSound& s) {
    // Out-of-range volumes are clamped: 300 stores 255 and -5 stores 0.
    s.volume = std::clamp(volume, 0, 255);
    return 0;
  });
}

int32_t PlatformGetSoundVolume(int32_t handle) {
  return WithSound(handle, [&](MixerSound& s) { return s.volume; });
}

int32_t PlatformSetSoundPan(int32_t pan, int32_t handle) {
  return WithSound(handle, [&](MixerSound& s) {
    s.pan = std::clamp(pan, -255, 255);
    return 0;
  });
}

int32_t PlatformSetSoundFrequency(int32_t frequency, int32_t handle) {
  return WithSound(handle, [&](MixerSound& s) {
    // Frequencies far outside what a resampler can step are refused as the
    // file's own rate.
    s.frequency = frequency > 0 && frequency <= 1000000 ? frequency : -1;
    return 0;
  });
}

int32_t PlatformGetSoundFrequency(int32_t handle) {
  // Returns the file's own rate, not a frequency set with PlatformSetSoundFrequency.
  return WithSound(handle, [&](MixerSound& s) { return s.data->rate; });
}

int32_t PlatformSetSoundPosition(int32_t milliseconds, int32_t handle) {
  return WithSound(handle, [&](MixerSound& s) {
    // Converts milliseconds to frames at the file's rate: 1500 ms at 48000 Hz is frame 72000.
    // Negative times become 0.
    SetSoundPositionLocked(s, static_cast<double>(std::max(milliseconds, 0)) * s.data->rate / 1000.0);
    return 0;
  });
}

int32_t PlatformGetSoundPosition(int32_t handle) {
  return WithSound(handle,
                   [&](MixerSound& s) { return static_cast<int32_t>(SoundPositionLocked(s) * 1000.0 / s.data->rate); });
}

int32_t PlatformSetSoundLoopPos(int32_t samples, int32_t handle) {
  return WithSound(handle, [&](MixerSound& s) {
    s.loopPos = std::max(samples, 0);
    return 0;
  });
}

int32_t PlatformSetSoundLoopPosMs(int32_t milliseconds, int32_t handle) {
  return WithSound(handle, [&](MixerSound& s) {
    // Integer division truncates: 250 ms at 44100 Hz is frame 11025, and 1 ms at 22050 Hz is frame
    // 22.
    s.loopPos = static_cast<int64_t>(std::max(milliseconds, 0)) * s.data->rate / 1000;
    return 0;
  });
}

int32_t PlatformSetSoundLoopStartPos(int32_t samples, int32_t handle) {
  return WithSound(handle, [&](MixerSound& s) {
    // A negative value becomes 0, which puts the jump back at the end of the sound.
    s.loopJump = std::max(samples, 0);
    return 0;
  });
}

int64_t PlatformGetSoundSampleCount(int32_t handle) {
  int64_t frames = -1;
  if (WithSound(handle, [&](MixerSound& s) {
        // Also -1 for a stream whose length is not known yet; the mixer sets it when the stream
        // reaches its end.
        frames = s.data->frames;
        return 0;
      }) != 0)
    return -1;
  return frames;
}

int32_t PlatformGetSoundLength(int32_t handle) {
  // Two separate lookups, each under the lock. Example: 88200 frames at 44100 Hz gives 2000 ms;
  // results are capped at INT32_MAX.
  int32_t rate = PlatformGetSoundFrequency(handle);
  int64_t frames = PlatformGetSoundSampleCount(handle);
  if (rate <= 0 || frames < 0) return -1;
  return static_cast<int32_t>(std::min<int64_t>(frames * 1000 / rate, INT32_MAX));
}

int32_t PlatformDeleteAllSounds(int32_t) {
  RegisterSoundKind();
  // Each released record's destructor takes its sound out of the mixer.
  PlatformDeleteAllHandlesOfKind(kPlatformSoundKind);
  return 0;
}

int32_t PlatformGetSoundHandleCount() {
  RegisterSoundKind();
  return PlatformGetHandleCountOfKind(kPlatformSoundKind);
}

int32_t PlatformMakeGeneratedSound(std::function<void(float* stereo, int32_t frames)> render) {
  // An empty function is refused.
  if (!render) return -1;
  auto data = std::make_shared<SoundData>();
  // The output rate, so the millisecond conversions of the position operations count at 44100 Hz.
  data->rate = kPlatformSoundOutputRate;
  data->generator = std::move(render);
  auto sound = std::make_unique<MixerSound>();
  sound->data = std::move(data);
  sound->voices.resize(1);
  // Active and looping from the start, built without MakeSound and with no decoder. It sounds
  // until it is stopped or its handle is released.
  sound->voices[0].active = true;
  sound->voices[0].loop = true;
  EnsureSoundOutput();
  return AddSound(std::move(sound));
}

void PlatformMixSound(float* stereo, int32_t frames) {
  // The mixer adds into the buffer, so the buffer is cleared first.
  std::fill(stereo, stereo + static_cast<size_t>(frames) * 2, 0.0f);
  SoundMixer& m = Mixer();
  std::lock_guard lock(m.mutex);
  MixSoundsLocked(m, stereo, frames);
}

void PlatformMixSoundInt16(int16_t* stereo, int32_t frames) {
  // One float buffer per thread, reused across calls, so the feeding thread allocates only when a
  // call asks for more frames than before.
  static thread_local std::vector<float> mix;
  mix.resize(static_cast<size_t>(frames) * 2);
  PlatformMixSound(mix.data(), frames);
  for (size_t i = 0; i < mix.size(); ++i) {
    // Clipped to -1..1 before scaling, then rounded to the nearest integer: 0.5 becomes 16384
    // under the default rounding mode, and 1.3 becomes 32767.
    float v = std::clamp(mix[i], -1.0f, 1.0f) * 32767.0f;
    stereo[i] = static_cast<int16_t>(std::lrint(v));
  }
}
