// The mixer behind the sound operations: sounds by handle, each with its
// plays (voices), mixed into 44100 Hz stereo. Every field is guarded by the
// mixer's lock: the main thread changes sounds under it and the audio
// device's thread (or the headless pull) mixes under it.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/sound/sound_decoder.h"

// What duplicates of a sound share.
struct SoundData {
  SoundBytes bytes;                                // kept compressed: decoded while playing
  SoundDecoderOpener open = OpenSoundDecoder;      // what decodes `bytes`
  std::shared_ptr<const std::vector<float>> pcm;   // decoded whole: stereo frames
  std::function<void(float*, int32_t)> generator;  // made while playing
  int32_t rate = kDefaultRate;
  int64_t frames = -1;  // -1 while unknown (a stream that cannot tell)
  int64_t fileLoopStart = -1;
  int64_t fileLoopLength = -1;
  static constexpr int32_t kDefaultRate = 44100;
};

struct SoundVoice {
  bool active = false;
  bool loop = false;
  double pos = 0;  // in source frames
  // Streamed sounds: the voice's own decoder and a window of decoded frames.
  std::unique_ptr<SoundDecoder> decoder;
  std::vector<float> window;
  int64_t windowStart = 0;
  int64_t windowFrames = 0;
  int64_t decoderAt = 0;  // the frame the decoder reads next
};

struct MixerSound {
  std::shared_ptr<SoundData> data;
  int32_t volume = 255;
  int32_t pan = 0;
  int32_t frequency = -1;
  int64_t loopPos = 0;   // jumped back to
  int64_t loopJump = 0;  // where the jump happens; 0 = the end
  double position = 0;   // where a play that is not from the top begins
  std::vector<SoundVoice> voices;
  int32_t lastVoice = 0;
};

struct SoundMixer {
  std::mutex mutex;
  std::map<int32_t, std::unique_ptr<MixerSound>> sounds;
  bool oldVolumeCurve = false;
  std::vector<float> scratch;
};

SoundMixer& Mixer();
// The amplitude of a volume 0..255 on the current curve.
float SoundAmplitude(int32_t volume, bool oldCurve);
// Mixes `frames` frames into `stereo` (added to what is there). Caller holds
// the mixer's lock.
void MixSoundsLocked(SoundMixer& mixer, float* stereo, int32_t frames);
// Starts a play of the sound. Caller holds the lock.
void StartVoiceLocked(MixerSound& sound, bool loop, bool fromTop);
// The play position of the sound in source frames. Caller holds the lock.
double SoundPositionLocked(const MixerSound& sound);
void SetSoundPositionLocked(MixerSound& sound, double frame);
