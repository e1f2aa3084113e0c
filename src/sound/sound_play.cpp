// Playing sounds by System Database id: BGM and BGS with their fades, SE
// with delays and tags, and the volume and tempo operations of the sound
// system variables.
#include <algorithm>

#include "state/shell_values.h"
#include "sound/midi_library.h"
#include "sound/sound_internal.h"
#include "platform/platform.h"
#include "state/game_system.h"

using namespace sound_detail;

namespace {

int32_t Or100(int32_t v) { return v == 0 ? 100 : v; }

void SetBgmPlaying(int32_t volume, int32_t tempo, int32_t item3) {
  gGameSystem.bgmPlay = {volume, tempo, item3};
}
void SetBgsPlaying(int32_t volume, int32_t tempo, int32_t item3) {
  gGameSystem.bgsPlay = {volume, tempo, item3};
}

// The loop start of a BGM or BGS: the database row's item 3 in ms, else the
// file's own loop start, else the file's beginning.
void SetLoopStart(int32_t h, int32_t item3) {
  if (item3 != 0) {
    PlatformSetSoundLoopPosMs(item3, h);
  } else if (const int32_t start = LoopStartOf(h); start != 0) {
    PlatformSetSoundLoopPos(start, h);
  } else {
    PlatformSetSoundLoopPosMs(0, h);
  }
}

void MidiTempo(int32_t percent) {
  if (GGS4SetMasterTempo) GGS4SetMasterTempo(static_cast<float>(percent * 0.01));
}

// Restarts the current BGM at `position` ms.
void RestartBgmAt(int32_t position) {
  SoundManager& s = gSound;
  if (s.bgmIsMidi) {
    if (GGS4Stop) GGS4Stop(0);
    if (GGS4Play) GGS4Play(1, s.midiSong, position, 0, 0);
    return;
  }
  PlatformStopSound(s.bgmHandle, 0);
  PlatformSetSoundPosition(position, s.bgmHandle);
  PlatformPlaySound(s.bgmHandle, 3, 0);
}

void PlayBgm(int32_t id, int32_t fade, int32_t position) {
  SoundManager& s = gSound;
  Game_System& sys = gGameSystem;
  if (id == sys.currentBgm) {
    if (id < 0) return;
    if (position != 0) RestartBgmAt(position);
    gBgmBaseVolume = Or100(RowNumber(0, id, 1));
    return;
  }
  const int32_t cachedNew = id >= 0 ? s.cache[0][id] : 0;
  if (s.bgmPrevHandle != 0 && s.bgmPrevHandle != cachedNew) {
    PlatformSetSoundVolume(0, s.bgmPrevHandle);
    ReleaseOldSound(0, s.bgmPrevHandle);
  }
  if (s.prevBgmIsMidi && !s.bgmIsMidi) {
    if (GGS4Stop) GGS4Stop(0);
    PlatformWait(1);
  }
  s.prevBgmIsMidi = s.bgmIsMidi;
  s.bgmPrevHandle = s.bgmHandle;
  if (id == -1) {
    s.bgmFadeOutFrom = s.bgmVolume;
    s.bgmIsMidi = 0;
    s.bgmVolume = 0;
    const int32_t old = sys.currentBgm;
    if (fade == 0 && old >= 0) {
      if (old < gSoundSpareStart[0] && s.bgmHandle != 0) {
        ReleaseSound(s.bgmHandle);
      } else if (auto kept = s.sounds.find(s.bgmHandle); kept != s.sounds.end()) {
        kept->second.frequency = 0;  // a sound by name stays loaded
      }
      s.cache[0][old] = 0;
    }
    sys.currentBgm = -1;
    s.bgmHandle = 0;
    s.bgmFade = s.bgmFadeLength = fade + 1;
    s.bgmFadeInFrom = 0;
    sys.currentBgmFile.clear();
    return;
  }
  sys.currentBgm = id;
  if (id < 0) return;
  const int32_t* flag = MidiFlag(id);
  if (flag && *flag == 1) {
    if (!gMidiLoaded) return;
    s.bgmIsMidi = 1;
    s.bgmFadeOutFrom = s.bgmVolume;
    s.bgmHandle = 0;
    if (GGS4SetMasterVolume) GGS4SetMasterVolume(-127);
    s.bgmTempo = Or100(RowNumber(0, id, 2));
    MidiTempo(s.bgmTempo);
    const int32_t v = Or100(RowNumber(0, id, 1));
    s.bgmVolume = v * sys.bgmVolumePercent / 100;
    gBgmBaseVolume = v;
    s.bgmFadeInFrom = 0;
    s.bgmFade = s.bgmFadeLength = fade + 1;
    const int32_t keyShift = std::clamp(RowNumber(0, id, 3), -24, 24);
    s.midiSong = id + 1;
    if (GGS4Play) GGS4Play(1, id + 1, position, 0, keyShift);
    if (s.bgmVolume == 0) {
      if (GGS4Pause) GGS4Pause();
      gMidiPaused = 1;
    } else {
      gMidiPaused = 0;
    }
    sys.currentBgmFile = RowText(0, id, 0);
    SetBgmPlaying(v, s.bgmTempo, 0);
    return;
  }
  if (flag && *flag == -1) return;
  s.bgmIsMidi = 0;
  if (s.bgmPrevHandle != 0) {
    auto& files = gSoundFileHandles[0];
    for (auto it = files.begin(); it != files.end(); ++it)
      if (it->second == s.bgmPrevHandle) {
        files.erase(it);
        break;
      }
  }
  if (!LoadDbSound(0, id)) {
    s.bgmFade = s.bgmFadeLength = fade + 1;
    s.bgmVolume = RowNumber(0, id, 1);
    SetBgmPlaying(s.bgmVolume, s.bgmTempo, RowNumber(0, id, 3));
    return;
  }
  const int32_t h = s.cache[0][id];
  if (h == 0) {
    sys.currentBgm = -1;
    s.bgmFadeOutFrom = s.bgmVolume;
    s.bgmVolume = 0;
    s.bgmHandle = 0;
    s.bgmFade = s.bgmFadeLength = fade + 1;
    s.bgmFadeInFrom = 0;
    gBgmBaseVolume = 0;
    sys.currentBgmFile.clear();
    return;
  }
  s.bgmHandle = h;
  s.bgmFadeOutFrom = s.bgmVolume;
  const int32_t v = Or100(RowNumber(0, id, 1));
  s.bgmVolume = v * sys.bgmVolumePercent / 100;
  gBgmBaseVolume = v;
  s.bgmFadeInFrom = 0;
  s.bgmFade = s.bgmFadeLength = fade + 1;
  const int32_t item3 = RowNumber(0, id, 3);
  SetLoopStart(h, item3);
  if (const int32_t end = LoopEndOf(h); end != 0) PlatformSetSoundLoopStartPos(end, h);
  const int32_t item2 = RowNumber(0, id, 2);
  int32_t frequency = -1;
  if (item2 > 0) {
    s.bgmTempo = item2;
    frequency = OwnFrequency(h) * item2 / 100;
  } else {
    s.bgmTempo = 100;
  }
  PlatformSetSoundFrequency(frequency, h);
  if (h != s.bgmPrevHandle) PlatformSetSoundVolume(0, h);
  if (position >= 1) {
    PlatformSetSoundPosition(position, h);
    PlatformPlaySound(h, 3, 0);
  } else if (h != s.bgmPrevHandle) {
    PlatformPlaySound(h, 3, 1);
  }
  sys.currentBgmFile = RowText(0, id, 0);
  SetBgmPlaying(v, s.bgmTempo, item3);
}

void SilentBgsStop(int32_t fade) {
  SoundManager& s = gSound;
  gGameSystem.currentBgs = -1;
  s.bgsFadeOutFrom = s.bgsVolume;
  s.bgsVolume = 0;
  s.bgsHandle = 0;
  s.bgsFade = s.bgsFadeLength = fade + 1;
  s.bgsFadeInFrom = 0;
  gBgsBaseVolume = gGameSystem.bgsPlay[0];
  gGameSystem.currentBgsFile.clear();
}

void PlayBgs(int32_t id, int32_t fade, int32_t position) {
  SoundManager& s = gSound;
  Game_System& sys = gGameSystem;
  if (id == sys.currentBgs) return;
  if (s.bgsPrevHandle != 0 && ((id >= 0 && s.bgsPrevHandle != s.cache[1][id]) || id == -1)) {
    PlatformSetSoundVolume(0, s.bgsPrevHandle);
    ReleaseOldSound(1, s.bgsPrevHandle);
  }
  s.bgsPrevHandle = s.bgsHandle;
  if (id == -1) {
    s.bgsFadeOutFrom = s.bgsVolume;
    s.bgsVolume = 0;
    const int32_t old = sys.currentBgs;
    if (fade == 0 && old >= 0) {
      if (old < gSoundSpareStart[1] && s.bgsHandle != 0) ReleaseSound(s.bgsHandle);
      s.cache[1][old] = 0;
    }
    sys.currentBgs = -1;
    s.bgsHandle = 0;
    s.bgsFade = s.bgsFadeLength = fade + 1;
    s.bgsFadeInFrom = 0;
    sys.currentBgsFile.clear();
    return;
  }
  if (id < -1) return SilentBgsStop(fade);
  if (!LoadDbSound(1, id)) {
    s.bgsFade = s.bgsFadeLength = fade + 1;
    s.bgsVolume = RowNumber(1, id, 1);
    SetBgsPlaying(s.bgsVolume, s.bgsTempo, RowNumber(1, id, 3));
    return;
  }
  const int32_t h = s.cache[1][id];
  if (h == 0) return SilentBgsStop(fade);
  sys.currentBgs = id;
  s.bgsHandle = h;
  s.bgsFadeOutFrom = s.bgsVolume;
  const int32_t v = Or100(RowNumber(1, id, 1));
  s.bgsFadeInFrom = 0;
  s.bgsVolume = std::max(v * sys.bgsVolumePercent / 100, 1);
  s.bgsFade = s.bgsFadeLength = fade + 1;
  gBgsBaseVolume = v;
  const int32_t item3 = RowNumber(1, id, 3);
  SetLoopStart(h, item3);
  const int32_t item2 = RowNumber(1, id, 2);
  int32_t frequency = -1;
  if (item2 != 0) {
    s.bgsTempo = item2;
    frequency = OwnFrequency(h) * item2 / 100;
  } else {
    s.bgsTempo = 100;
  }
  PlatformSetSoundFrequency(frequency, h);
  if (position >= 1) {
    PlatformSetSoundPosition(position, h);
    PlatformPlaySound(h, 3, 0);
  } else {
    PlatformPlaySound(h, 3, 1);
  }
  PlatformSetSoundVolume(0, h);
  sys.currentBgsFile = RowText(1, id, 0);
  SetBgsPlaying(RowNumber(1, id, 1), s.bgsTempo, item3);
}

void PlaySe(int32_t id, int32_t delay, int32_t tag) {
  SoundManager& s = gSound;
  const int32_t correction = gGameSystem.seVolumePercent;
  if (correction <= 0) return;
  if (id >= 0) LoadDbSound(2, id);
  if (id == -1) {
    if (delay == 0) return StopSe(tag);
    s.seHandles.push_back(-1);
    s.seDelays.push_back(delay);
    s.seTags.push_back(tag);
    return;
  }
  if (id < -1) return;
  const int32_t cached = s.cache[2][id];
  int32_t h = cached;
  if (tag != 0) {
    h = PlatformDuplicateSound(cached, 1);
    // A sound that is not loaded has nothing to duplicate: the request is
    // skipped rather than turned into a stop of its tag.
    if (h == -1) return;
    KeepSound(h);  // a tagged SE plays a copy of its own, released when it ends
  }
  s.seHandles.push_back(h);
  s.seDelays.push_back(delay);
  s.seTags.push_back(tag);
  const int32_t item1 = RowNumber(2, id, 1);
  const int32_t volume = item1 != 0 ? std::max(item1 * correction / 100, 1) : correction;
  PlatformSetSoundVolume(PlatformVolume(volume), h);
  const int32_t item2 = RowNumber(2, id, 2);
  PlatformSetSoundFrequency(item2 != 0 ? OwnFrequency(cached) * item2 / 100 : -1, h);
}

}  // namespace

void PlaySound(int32_t kind, int32_t id, int32_t fade, int32_t position, int32_t tag) {
  if (kind < 0 || kind > 2) return;
  if (!KindAllowed(kind)) {
    if (kind != 2 && id >= -1) (kind == 0 ? gGameSystem.currentBgm : gGameSystem.currentBgs) = id;
    return;
  }
  if (id == 65535) id = -1;
  if (!gSound.midiPrepared) RegisterMidiSongs();
  // A fade of -1 or less would make a fade of no length: taken as 0.
  if (kind != 2) fade = std::max(fade, 0);
  if (kind == 0) return PlayBgm(id, fade, position);
  if (kind == 1) return PlayBgs(id, fade, position);
  PlaySe(id, fade, tag);
}

void StopSe(int32_t tag) {
  SoundManager& s = gSound;
  for (size_t i = 0; i < s.seHandles.size();) {
    if (tag != -1 && s.seTags[i] != tag) {
      ++i;
      continue;
    }
    PlatformStopSound(s.seHandles[i], 0);
    if (s.seTags[i] != 0) ReleaseSound(s.seHandles[i]);
    s.seHandles.erase(s.seHandles.begin() + static_cast<std::ptrdiff_t>(i));
    s.seDelays.erase(s.seDelays.begin() + static_cast<std::ptrdiff_t>(i));
    s.seTags.erase(s.seTags.begin() + static_cast<std::ptrdiff_t>(i));
  }
  if (tag == 0 || tag == -1) {
    const int32_t rows = RowCount(2);
    for (auto& [id, handle] : s.cache[2]) {
      if (id < 0) continue;
      if (id >= rows) break;
      if (handle != 0) PlatformStopSound(handle, 0);
    }
    for (int32_t h : s.replacedSe)
      if (PlatformIsSoundPlaying(h) == 1) PlatformStopSound(h, 0);
    s.replacedSe.clear();
  }
}

void PlaySystemSe(int32_t id) {
  if (id >= 0 && !RowText(2, id, 0).empty()) PlaySound(2, id, 0, 0, -1);
}

namespace {

// The fields one background kind (BGM or BGS) keeps its volume in.
struct BackgroundVolume {
  int32_t& fade;
  int32_t& fadeLength;
  int32_t& fadeInFrom;
  int32_t& volume;
  int32_t& baseVolume;
  int32_t& playedVolume;
  const int32_t& percent;
};

BackgroundVolume BgmVolume() {
  SoundManager& s = gSound;
  return {s.bgmFade,        s.bgmFadeLength,          s.bgmFadeInFrom,
          s.bgmVolume,      gBgmBaseVolume,           gGameSystem.bgmPlay[0],
          gGameSystem.bgmVolumePercent};
}

BackgroundVolume BgsVolume() {
  SoundManager& s = gSound;
  return {s.bgsFade,        s.bgsFadeLength,          s.bgsFadeInFrom,
          s.bgsVolume,      gBgsBaseVolume,           gGameSystem.bgsPlay[0],
          gGameSystem.bgsVolumePercent};
}

// A new volume fades in over three frames unless a fade runs already.
void SetVolume(BackgroundVolume v, int32_t volume) {
  if (v.fade < 0) v.fade = v.fadeLength = 3;
  v.fadeInFrom = v.volume;
  v.playedVolume = volume;
  v.baseVolume = volume;
  v.volume = volume * v.percent / 100;
}

// A new volume correction takes effect on the next frame's fade step.
void ReapplyCorrection(BackgroundVolume v) {
  if (v.fade < 0) {
    v.fadeLength = 1;
    v.fade = 0;
  }
  v.volume = v.percent * v.baseVolume / 100;
}

}  // namespace

void SetBgmVolume(int32_t volume) { SetVolume(BgmVolume(), volume); }
void SetBgsVolume(int32_t volume) { SetVolume(BgsVolume(), volume); }

void SetBgmTempo(int32_t tempo) {
  SoundManager& s = gSound;
  s.bgmTempo = tempo;
  if (s.bgmIsMidi)
    MidiTempo(tempo);
  else
    PlatformSetSoundFrequency(OwnFrequency(s.bgmHandle) * tempo / 100, s.bgmHandle);
}

void SetBgsTempo(int32_t tempo) {
  SoundManager& s = gSound;
  s.bgsTempo = tempo;
  PlatformSetSoundFrequency(OwnFrequency(s.bgsHandle) * tempo / 100, s.bgsHandle);
}

void ReapplyBgmCorrection() { ReapplyCorrection(BgmVolume()); }
void ReapplyBgsCorrection() { ReapplyCorrection(BgsVolume()); }

int32_t PlayingSoundNumber(int32_t kind) {
  const int32_t id = kind == 0 ? gGameSystem.currentBgm : gGameSystem.currentBgs;
  return id >= 0 && id < sound_detail::RowCount(kind) ? id : -1;
}

namespace {

// The sound of the playing BGM or BGS; 0 without one (a MIDI song has none).
int32_t PlayingHandle(int32_t kind) {
  if (kind == 0) return gGameSystem.currentBgm == -1 || gSound.bgmIsMidi ? 0 : gSound.bgmHandle;
  return gGameSystem.currentBgs == -1 ? 0 : gSound.bgsHandle;
}

}  // namespace

int32_t PlayingSoundPositionMs(int32_t kind) {
  const int32_t h = PlayingHandle(kind);
  return h == 0 ? -1 : PlatformGetSoundPosition(h);
}

int32_t PlayingSoundLengthMs(int32_t kind) {
  const int32_t h = PlayingHandle(kind);
  return h == 0 ? -1 : PlatformGetSoundLength(h);
}
