#include "platform/sound/sound_mixer.h"

#include <algorithm>
#include <cmath>

#include "platform/sound/sound.h"

SoundMixer& Mixer() {
  // Never destroyed: sounds held by other globals are released from their
  // destructors at exit, in any order.
  static SoundMixer& mixer = *new SoundMixer;
  return mixer;
}

float SoundAmplitude(int32_t volume, bool oldCurve) {
  if (volume <= 0) return 0.0f;
  const float full = oldCurve ? 100.0f : 255.0f;
  const float v = std::min(static_cast<float>(volume), full) / full;
  return v * v;
}

namespace {

constexpr int64_t kWindowFrames = 4096;

// The frame where a looping play jumps back, and the frame it jumps to.
int64_t LoopJumpFrame(const MixerSound& s) {
  const int64_t end = s.data->frames;
  if (s.loopJump > 0 && (end < 0 || s.loopJump < end)) return s.loopJump;
  return end;  // -1 when a stream's end is not known: found on reading
}

int64_t LoopBackFrame(const MixerSound& s, int64_t jump) {
  return s.loopPos > 0 && (jump < 0 || s.loopPos < jump) ? s.loopPos : 0;
}

// Fills the voice's window so that it holds `frame`; false past the end.
bool FillWindow(const SoundData& data, SoundVoice& v, int64_t frame) {
  if (frame >= v.windowStart && frame < v.windowStart + v.windowFrames) return true;
  if (frame != v.decoderAt) {
    if (!v.decoder->Seek(frame)) return false;
    v.decoderAt = frame;
  }
  v.window.resize(kWindowFrames * 2);
  int64_t got = v.decoder->Read(v.window.data(), kWindowFrames);
  v.windowStart = frame;
  v.windowFrames = std::max<int64_t>(got, 0);
  v.decoderAt = frame + v.windowFrames;
  return v.windowFrames > 0;
}

// The stereo frame at `frame`; false past the end of the data.
bool FrameAt(const SoundData& data, SoundVoice& v, int64_t frame, float& left, float& right) {
  if (frame < 0) return false;
  if (data.pcm) {
    if (frame >= data.frames) return false;
    left = (*data.pcm)[frame * 2];
    right = (*data.pcm)[frame * 2 + 1];
    return true;
  }
  if (!v.decoder || !FillWindow(data, v, frame)) return false;
  const float* f = &v.window[(frame - v.windowStart) * 2];
  left = f[0];
  right = f[1];
  return true;
}

void MixGenerated(MixerSound& s, SoundVoice& v, float* out, int32_t frames, float gl, float gr,
                  std::vector<float>& scratch) {
  scratch.assign(static_cast<size_t>(frames) * 2, 0.0f);
  s.data->generator(scratch.data(), frames);
  for (int32_t i = 0; i < frames; ++i) {
    out[i * 2] += scratch[i * 2] * gl;
    out[i * 2 + 1] += scratch[i * 2 + 1] * gr;
  }
}

// Samples kept whole: runs up to the next loop jump or the end, read
// straight from the shared samples.
void MixWholeVoice(MixerSound& s, SoundVoice& v, float* out, int32_t frames, float gl, float gr, double step) {
  const SoundData& data = *s.data;
  const float* src = data.pcm->data();
  const int64_t total = data.frames;
  const int64_t jump = LoopJumpFrame(s);
  int32_t i = 0;
  while (i < frames) {
    if (v.loop && jump > 0 && v.pos >= static_cast<double>(jump)) {
      const int64_t back = LoopBackFrame(s, jump);
      v.pos = back + std::fmod(v.pos - static_cast<double>(jump), static_cast<double>(jump - back));
    }
    const int64_t limit = v.loop && jump > 0 ? jump : total;
    if (v.pos >= static_cast<double>(limit) || total <= 0) {
      v.active = false;
      s.position = 0;
      return;
    }
    const int64_t room = static_cast<int64_t>(std::ceil((static_cast<double>(limit) - v.pos) / step));
    const int32_t n = static_cast<int32_t>(std::clamp<int64_t>(room, 1, frames - i));
    double pos = v.pos;
    for (int32_t k = 0; k < n; ++k, pos += step) {
      const int64_t whole = static_cast<int64_t>(pos);
      if (whole >= total) break;
      float l = src[whole * 2], r = src[whole * 2 + 1];
      const double frac = pos - static_cast<double>(whole);
      if (frac != 0.0 && whole + 1 < total) {
        l += static_cast<float>((src[whole * 2 + 2] - l) * frac);
        r += static_cast<float>((src[whole * 2 + 3] - r) * frac);
      }
      out[(i + k) * 2] += l * gl;
      out[(i + k) * 2 + 1] += r * gr;
    }
    v.pos = pos;
    i += n;
  }
}

void MixVoice(MixerSound& s, SoundVoice& v, float* out, int32_t frames, float gl, float gr) {
  const SoundData& data = *s.data;
  const int32_t rate = s.frequency > 0 ? s.frequency : data.rate;
  const double step = static_cast<double>(rate) / kPlatformSoundOutputRate;
  if (data.pcm) return MixWholeVoice(s, v, out, frames, gl, gr, step);
  int64_t jump = LoopJumpFrame(s);
  bool jumpedBack = false;  // the last frame read failed and the play went back to the loop
  for (int32_t i = 0; i < frames; ++i) {
    if (v.loop && jump > 0 && v.pos >= static_cast<double>(jump)) {
      const int64_t back = LoopBackFrame(s, jump);
      v.pos = back + std::fmod(v.pos - static_cast<double>(jump), static_cast<double>(jump - back));
    }
    const int64_t whole = static_cast<int64_t>(v.pos);
    float l0, r0;
    if (!FrameAt(data, v, whole, l0, r0)) {
      // The end of the data: a stream learns its length here (a header may
      // also have claimed more than the data holds).
      if ((data.frames < 0 || whole < data.frames) && whole > 0) {
        s.data->frames = whole;
        jump = LoopJumpFrame(s);
      }
      // Back to the loop unless that frame cannot be read either (a loop
      // point beyond what a damaged stream decodes): then the play ends.
      if (v.loop && whole > 0 && jump > 0 && !jumpedBack) {
        v.pos = static_cast<double>(LoopBackFrame(s, jump));
        jumpedBack = true;
        --i;
        continue;
      }
      v.active = false;
      s.position = 0;
      return;
    }
    jumpedBack = false;
    const double frac = v.pos - static_cast<double>(whole);
    if (frac != 0.0) {
      float l1, r1;
      if (FrameAt(data, v, whole + 1, l1, r1)) {
        l0 += static_cast<float>((l1 - l0) * frac);
        r0 += static_cast<float>((r1 - r0) * frac);
      }
    }
    out[i * 2] += l0 * gl;
    out[i * 2 + 1] += r0 * gr;
    v.pos += step;
  }
}

}  // namespace

void MixSoundsLocked(SoundMixer& mixer, float* stereo, int32_t frames) {
  for (auto& [handle, sound] : mixer.sounds) {
    MixerSound& s = *sound;
    const float amp = SoundAmplitude(s.volume, mixer.oldVolumeCurve);
    const float gl = amp * (s.pan > 0 ? (255 - std::min(s.pan, 255)) / 255.0f : 1.0f);
    const float gr = amp * (s.pan < 0 ? (255 + std::max(s.pan, -255)) / 255.0f : 1.0f);
    for (auto& v : s.voices) {
      if (!v.active) continue;
      if (s.data->generator)
        MixGenerated(s, v, stereo, frames, gl, gr, mixer.scratch);
      else
        MixVoice(s, v, stereo, frames, gl, gr);
    }
  }
}

void StartVoiceLocked(MixerSound& s, bool loop, bool fromTop) {
  if (s.voices.empty()) return;
  SoundVoice* v = &s.voices[s.lastVoice];
  // A sound kept whole starts a second play beside one still sounding.
  if (v->active && fromTop && s.voices.size() > 1) {
    s.lastVoice = (s.lastVoice + 1) % static_cast<int32_t>(s.voices.size());
    v = &s.voices[s.lastVoice];
  }
  const double start = fromTop ? 0.0 : (v->active ? v->pos : s.position);
  v->active = true;
  v->loop = loop;
  v->pos = start;
}

double SoundPositionLocked(const MixerSound& s) {
  const SoundVoice& v = s.voices[s.lastVoice];
  return v.active ? v.pos : s.position;
}

void SetSoundPositionLocked(MixerSound& s, double frame) {
  s.position = std::max(0.0, frame);
  SoundVoice& v = s.voices[s.lastVoice];
  if (v.active) v.pos = s.position;
}
