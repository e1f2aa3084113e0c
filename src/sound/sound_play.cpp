// Playing sounds by System Database id: BGM and BGS with their fades, SE
// with delays and tags, and the volume and tempo operations of the sound
// system variables.
#include <algorithm>

#include "platform/platform.h"
#include "sound/midi_library.h"
#include "sound/sound_internal.h"
#include "state/game_system.h"
#include "state/shell_values.h"

namespace sound_detail {

BackgroundSound Background(int32_t kind) {
  SoundManager& s = gSound;
  Game_System& sys = gGameSystem;
  if (kind == 0) {
    return {0,
            s.bgmHandle,
            s.bgmPrevHandle,
            s.bgmFade,
            s.bgmFadeLength,
            s.bgmFadeOutFrom,
            s.bgmFadeInFrom,
            s.bgmVolume,
            s.bgmTempo,
            gBgmBaseVolume,
            sys.currentBgm,
            sys.currentBgmFile,
            sys.bgmPlay,
            sys.bgmVolumePercent};
  }
  return {1,
          s.bgsHandle,
          s.bgsPrevHandle,
          s.bgsFade,
          s.bgsFadeLength,
          s.bgsFadeOutFrom,
          s.bgsFadeInFrom,
          s.bgsVolume,
          s.bgsTempo,
          gBgsBaseVolume,
          sys.currentBgs,
          sys.currentBgsFile,
          sys.bgsPlay,
          sys.bgsVolumePercent};
}

}  // namespace sound_detail

using namespace sound_detail;

namespace {

int32_t Or100(int32_t v) { return v == 0 ? 100 : v; }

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

void MidiTempo(int32_t percent) { MidiSetTempo(percent * 0.01); }

// The sound still fading out is silenced and released.
void DropFadingOut(const BackgroundSound& b) {
  PlatformSetSoundVolume(0, b.prevHandle);
  ReleaseOldSound(b.kind, b.prevHandle);
}

// The current sound fades out over `fade` frames and none follows.
void FadeToSilence(const BackgroundSound& b, int32_t fade) {
  b.current = -1;
  b.fadeOutFrom = b.volume;
  b.volume = 0;
  b.handle = 0;
  b.fade = b.fadeLength = fade + 1;
  b.fadeInFrom = 0;
  b.currentFile.clear();
}

// A stop request (id -1). With no fade, the sound of one of the database's
// own rows (not one by file name) is deleted at once.
void Stop(const BackgroundSound& b, int32_t fade) {
  const int32_t old = b.current;
  if (fade == 0 && old >= 0) {
    if (old < gSoundSpareStart[static_cast<size_t>(b.kind)] && b.handle != 0) ReleaseSound(b.handle);
    gSound.cache[static_cast<size_t>(b.kind)][old] = 0;
  }
  FadeToSilence(b, fade);
}

// The row's sound could not be loaded: the sound playing stays and fades
// to the row's volume as stored.
void KeepPlayingAtRowVolume(const BackgroundSound& b, int32_t id, int32_t fade) {
  b.fade = b.fadeLength = fade + 1;
  b.volume = RowNumber(b.kind, id, 1);
  b.played = {b.volume, b.tempo, RowNumber(b.kind, id, 3)};
}

// A new sound `h` (0 for a MIDI song) becomes current and fades in over
// `fade` frames to `volume`, of base volume `base`; the one before fades
// out from where it stands.
void FadeInNew(const BackgroundSound& b, int32_t h, int32_t fade, int32_t base, int32_t volume) {
  b.handle = h;
  b.fadeOutFrom = b.volume;
  b.volume = volume;
  b.baseVolume = base;
  b.fadeInFrom = 0;
  b.fade = b.fadeLength = fade + 1;
}

// The row's tempo (item 2) when `given`, else the sound's own rate.
void ApplyRowTempo(const BackgroundSound& b, int32_t h, int32_t item2, bool given) {
  int32_t frequency = -1;
  if (given) {
    b.tempo = item2;
    frequency = OwnFrequency(h) * item2 / 100;
  } else {
    b.tempo = 100;
  }
  PlatformSetSoundFrequency(frequency, h);
}

// Game_System's record of what plays: the row's file, a volume, the tempo
// and an item 3.
void NowPlaying(const BackgroundSound& b, int32_t id, int32_t volume, int32_t item3) {
  b.currentFile = RowText(b.kind, id, 0);
  b.played = {volume, b.tempo, item3};
}

// Restarts the current BGM at `position` ms.
void RestartBgmAt(int32_t position) {
  SoundManager& s = gSound;
  if (s.bgmIsMidi) {
    MidiStop();
    MidiPlay(s.midiSong, position, 0);
    return;
  }
  PlatformStopSound(s.bgmHandle, 0);
  PlatformSetSoundPosition(position, s.bgmHandle);
  PlatformPlaySound(s.bgmHandle, 3, 0);
}

// A BGM row that names a MIDI song: it plays through the MIDI library.
void PlayMidiBgm(const BackgroundSound& b, int32_t id, int32_t fade, int32_t position) {
  SoundManager& s = gSound;
  if (!gMidiLoaded) return;
  s.bgmIsMidi = 1;
  const int32_t v = Or100(RowNumber(0, id, 1));
  FadeInNew(b, 0, fade, v, v * b.percent / 100);
  MidiSetVolume(-127);
  s.bgmTempo = Or100(RowNumber(0, id, 2));
  MidiTempo(s.bgmTempo);
  const int32_t keyShift = std::clamp(RowNumber(0, id, 3), -24, 24);
  s.midiSong = id + 1;
  MidiPlay(id + 1, position, keyShift);
  if (s.bgmVolume == 0) {
    MidiPause();
    gMidiPaused = 1;
  } else {
    gMidiPaused = 0;
  }
  NowPlaying(b, id, v, 0);
}

void PlayBgm(int32_t id, int32_t fade, int32_t position) {
  SoundManager& s = gSound;
  const BackgroundSound b = Background(0);
  if (id == b.current) {
    if (id < 0) return;
    if (position != 0) RestartBgmAt(position);
    b.baseVolume = Or100(RowNumber(0, id, 1));
    return;
  }
  const int32_t cachedNew = id >= 0 ? s.cache[0][id] : 0;
  if (b.prevHandle != 0 && b.prevHandle != cachedNew) DropFadingOut(b);
  if (s.prevBgmIsMidi && !s.bgmIsMidi) {
    MidiStop();
    PlatformWait(1);
  }
  s.prevBgmIsMidi = s.bgmIsMidi;
  b.prevHandle = b.handle;
  if (id == -1) {
    s.bgmIsMidi = 0;
    // With no fade the BGM's own rate goes too, also where its sound stays
    // (a sound by file name).
    if (fade == 0 && b.current >= 0) {
      if (auto kept = s.sounds.find(b.handle); kept != s.sounds.end()) kept->second.frequency = 0;
    }
    return Stop(b, fade);
  }
  b.current = id;
  if (id < 0) return;
  const int32_t* flag = MidiFlag(id);
  if (flag && *flag == 1) return PlayMidiBgm(b, id, fade, position);
  if (flag && *flag == -1) return;
  s.bgmIsMidi = 0;
  if (b.prevHandle != 0) {
    auto& files = gSoundFileHandles[0];
    for (auto it = files.begin(); it != files.end(); ++it)
      if (it->second == b.prevHandle) {
        files.erase(it);
        break;
      }
  }
  if (!LoadDbSound(0, id)) return KeepPlayingAtRowVolume(b, id, fade);
  const int32_t h = s.cache[0][id];
  if (h == 0) {
    FadeToSilence(b, fade);
    b.baseVolume = 0;
    return;
  }
  const int32_t v = Or100(RowNumber(0, id, 1));
  FadeInNew(b, h, fade, v, v * b.percent / 100);
  const int32_t item3 = RowNumber(0, id, 3);
  SetLoopStart(h, item3);
  if (const int32_t end = LoopEndOf(h); end != 0) PlatformSetSoundLoopStartPos(end, h);
  const int32_t item2 = RowNumber(0, id, 2);
  ApplyRowTempo(b, h, item2, item2 > 0);
  if (h != b.prevHandle) PlatformSetSoundVolume(0, h);
  if (position >= 1) {
    PlatformSetSoundPosition(position, h);
    PlatformPlaySound(h, 3, 0);
  } else if (h != b.prevHandle) {
    PlatformPlaySound(h, 3, 1);
  }
  NowPlaying(b, id, v, item3);
}

// A BGS that cannot play stops without a sound to follow; its base volume
// goes back to the playing volume Game_System keeps.
void SilentBgsStop(const BackgroundSound& b, int32_t fade) {
  FadeToSilence(b, fade);
  b.baseVolume = b.played[0];
}

void PlayBgs(int32_t id, int32_t fade, int32_t position) {
  SoundManager& s = gSound;
  const BackgroundSound b = Background(1);
  if (id == b.current) return;
  if (b.prevHandle != 0 && ((id >= 0 && b.prevHandle != s.cache[1][id]) || id == -1)) DropFadingOut(b);
  b.prevHandle = b.handle;
  if (id == -1) return Stop(b, fade);
  if (id < -1) return SilentBgsStop(b, fade);
  if (!LoadDbSound(1, id)) return KeepPlayingAtRowVolume(b, id, fade);
  const int32_t h = s.cache[1][id];
  if (h == 0) return SilentBgsStop(b, fade);
  b.current = id;
  const int32_t v = Or100(RowNumber(1, id, 1));
  FadeInNew(b, h, fade, v, std::max(v * b.percent / 100, 1));  // never below 1 %
  const int32_t item3 = RowNumber(1, id, 3);
  SetLoopStart(h, item3);  // and no loop end
  const int32_t item2 = RowNumber(1, id, 2);
  ApplyRowTempo(b, h, item2, item2 != 0);
  if (position >= 1) {
    PlatformSetSoundPosition(position, h);
    PlatformPlaySound(h, 3, 0);
  } else {
    PlatformPlaySound(h, 3, 1);
  }
  PlatformSetSoundVolume(0, h);
  NowPlaying(b, id, RowNumber(1, id, 1), item3);  // the volume as stored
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

// A new volume fades in over three frames unless a fade runs already.
void SetVolume(const BackgroundSound& b, int32_t volume) {
  if (b.fade < 0) b.fade = b.fadeLength = 3;
  b.fadeInFrom = b.volume;
  b.played[0] = volume;
  b.baseVolume = volume;
  b.volume = volume * b.percent / 100;
}

// A new volume correction takes effect on the next frame's fade step.
void ReapplyCorrection(const BackgroundSound& b) {
  if (b.fade < 0) {
    b.fadeLength = 1;
    b.fade = 0;
  }
  b.volume = b.percent * b.baseVolume / 100;
}

// A new tempo: the sound's own rate scaled.
void SetSoundTempo(const BackgroundSound& b, int32_t tempo) {
  b.tempo = tempo;
  PlatformSetSoundFrequency(OwnFrequency(b.handle) * tempo / 100, b.handle);
}

}  // namespace

void SetBgmVolume(int32_t volume) { SetVolume(Background(0), volume); }
void SetBgsVolume(int32_t volume) { SetVolume(Background(1), volume); }

void SetBgmTempo(int32_t tempo) {
  if (gSound.bgmIsMidi) {
    gSound.bgmTempo = tempo;
    MidiTempo(tempo);
  } else {
    SetSoundTempo(Background(0), tempo);
  }
}

void SetBgsTempo(int32_t tempo) { SetSoundTempo(Background(1), tempo); }

void ReapplyBgmCorrection() { ReapplyCorrection(Background(0)); }
void ReapplyBgsCorrection() { ReapplyCorrection(Background(1)); }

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
