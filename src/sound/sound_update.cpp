// The per-frame sound update: BGM and BGS fades, delayed sound effects and
// the clean-up of finished ones.
#include <algorithm>

#include "data/game_data/game_basic_data.h"
#include "platform/platform.h"
#include "sound/midi_library.h"
#include "sound/sound_internal.h"
#include "state/game_system.h"
#include "state/shell_values.h"

namespace sound_detail {

namespace {

int32_t AdjustMidiVolume(int32_t m) {
  if (gDataVersion <= 210) return m <= 0 ? m / 2 : m;
  return m < -110 ? m - (m + 110) / 2 : m;
}

}  // namespace

int32_t MidiFadeOutVolume(int32_t c, int32_t length) {
  const SoundManager& s = gSound;
  return AdjustMidiVolume(static_cast<int32_t>((s.bgmFadeOutFrom - 110) * 1.27 - (length - c) * 127 / length));
}

int32_t MidiFadeInVolume(int32_t c, int32_t length) {
  const SoundManager& s = gSound;
  const double in = static_cast<double>(length - c) / length * s.bgmVolume + s.bgmFadeInFrom * c / length;
  return AdjustMidiVolume(static_cast<int32_t>((in - 110) * 1.27));
}

}  // namespace sound_detail

using namespace sound_detail;

namespace {

int32_t FadeOutVolume(int32_t c, int32_t length, int32_t from) {
  return PlatformVolume(static_cast<int32_t>(static_cast<double>(c) / length * from));
}

int32_t FadeInVolume(int32_t c, int32_t length, int32_t target, int32_t from) {
  return PlatformVolume(static_cast<int32_t>(static_cast<double>(length - c) / length * target) + from * c / length);
}

int32_t NextFade(int32_t c) { return c <= 0 ? -1 : std::max(c - gFrameSpeed, 0); }

void FadeOutMidi(int32_t c, int32_t length) {
  MidiSetVolume(MidiFadeOutVolume(c, length));
  if (c == 0) MidiStop();
}

// The sound fading out steps down from where it started.
void FadeOutPrevious(const BackgroundSound& b, int32_t c, int32_t length) {
  if (b.prevHandle != 0) PlatformSetSoundVolume(FadeOutVolume(c, length, b.fadeOutFrom), b.prevHandle);
}

// The current sound steps up from where it started.
void FadeInCurrent(const BackgroundSound& b, int32_t c, int32_t length) {
  if (b.handle != 0) PlatformSetSoundVolume(FadeInVolume(c, length, b.volume, b.fadeInFrom), b.handle);
}

// The sound fading out steps down and the current one up (a sound that
// replaced itself only fades in).
void FadeBoth(const BackgroundSound& b, int32_t c, int32_t length) {
  if (b.prevHandle == b.handle) b.prevHandle = 0;
  FadeOutPrevious(b, c, length);
  FadeInCurrent(b, c, length);
}

// The end of a fade step: at its last the sound that faded out is
// released; the counter steps on.
void EndFadeStep(const BackgroundSound& b, int32_t c) {
  if (c == 0 && b.prevHandle != 0) {
    ReleaseOldSound(b.kind, b.prevHandle);
    b.prevHandle = 0;
  }
  b.fade = NextFade(c);
}

void UpdateBgm() {
  SoundManager& s = gSound;
  const BackgroundSound b = Background(0);
  const int32_t c = b.fade;
  if (c == -1) return;
  const int32_t length = std::max(b.fadeLength, 1);
  if (b.current == -1) {
    if (s.prevBgmIsMidi) {
      FadeOutMidi(c, length);
    } else if (b.prevHandle != 0) {
      FadeOutPrevious(b, c, length);
      if (c == 0) PlatformStopSound(b.prevHandle, 0);
    }
  } else if (s.bgmIsMidi) {
    // A MIDI song replaces the one before it; a sound before it keeps its
    // volume until it is released.
    if ((b.volume == 0 || b.percent == 0) && c == 0) {
      if (!gMidiPaused) {
        MidiPause();
        gMidiPaused = 1;
      }
    } else {
      if (gMidiPaused && b.volume != 0) {
        gMidiPaused = 0;
        MidiRestart();
      }
      MidiSetVolume(MidiFadeInVolume(c, length));
    }
  } else if (s.prevBgmIsMidi) {
    FadeOutMidi(c, length);
    FadeInCurrent(b, c, length);
  } else {
    FadeBoth(b, c, length);
  }
  EndFadeStep(b, c);
}

void UpdateBgs() {
  const BackgroundSound b = Background(1);
  const int32_t c = b.fade;
  if (c == -1) return;
  FadeBoth(b, c, std::max(b.fadeLength, 1));
  EndFadeStep(b, c);
}

void StartDueSe() {
  SoundManager& s = gSound;
  for (size_t i = 0; i < s.seHandles.size(); ++i) {
    const int32_t h = s.seHandles[i];
    if (PlatformIsSoundPlaying(h) < 1) PlatformStopSound(h, 0);
    if (s.seDelays[i] != 0) continue;
    if (h == -1) {
      StopSe(s.seTags[i]);
      return;
    }
    PlatformPlaySound(h, 1, 1);
  }
}

void CleanUpSe() {
  SoundManager& s = gSound;
  for (size_t i = 0; i < s.seHandles.size();) {
    const int32_t h = s.seHandles[i];
    if (s.seDelays[i] < 0 && PlatformIsSoundPlaying(h) < 1) {
      const int32_t tag = s.seTags[i];
      const auto at = static_cast<std::ptrdiff_t>(i);
      s.seHandles.erase(s.seHandles.begin() + at);
      s.seDelays.erase(s.seDelays.begin() + at);
      s.seTags.erase(s.seTags.begin() + at);
      if (tag != 0) {
        PlatformStopSound(h, 0);
        ReleaseSound(h);
      }
      ReleaseOldSound(2, h);
      continue;
    }
    int32_t& delay = s.seDelays[i];
    if (delay > 0)
      delay = std::max(delay - gFrameSpeed, 0);
    else if (delay == 0)
      delay = -1;
    ++i;
  }
}

}  // namespace

void UpdateSounds() {
  gSound.volumeFactor = gDataVersion > 210 ? 2.5 : 1.0;
  UpdateBgm();
  UpdateBgs();
  StartDueSe();
  CleanUpSe();
}
