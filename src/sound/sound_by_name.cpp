// Sounds played by file name: a request borrows one of the ten spare rows at
// the end of its System Database type; the file is loaded once and kept by
// its data path.
#include <algorithm>
#include <cstdlib>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/database/database.h"
#include "data/error_report.h"
#include "data/files/event_paths.h"
#include "data/files/game_paths.h"
#include "platform/platform.h"
#include "sound/midi_library.h"
#include "sound/sound_internal.h"
#include "state/game_system.h"
#include "state/shell_values.h"

using namespace sound_detail;

namespace {

// Returned when a request was handled without taking a spare row (INITIALIZE, or a retune of the
// BGM or BGS already playing), so callers can tell it apart from -1 for failure and from a row
// number of 0 or more.
constexpr int32_t kNothingMore = -10;

// strtoll reads an optional sign and the leading digits, and stops at the first other character;
// text with no digits gives 0, and the value is clamped to the int32 range. For example, "80 loud"
// gives 80.
int32_t LeadingInt(const std::string& text) {
  return static_cast<int32_t>(std::clamp<long long>(std::strtoll(text.c_str(), nullptr, 10), INT32_MIN, INT32_MAX));
}

// Matches the extensions anywhere in the path, not only at its end, so "a.png.ogg" counts too; a
// match only adds a warning, and loading goes on.
bool LooksLikeImage(const std::string& path) {
  for (const char* ext : {".png", ".PNG", ".jpg", ".JPG"})
    if (path.find(ext) != std::string::npos) return true;
  return false;
}

// kind / 2 maps BGM and BGS (0 and 1) to table 0 and SE (2) to table 1. The result is 0 for a path
// with no loaded handle, which includes every MIDI file, since those never enter the tables.
int32_t FileHandle(int32_t kind, const std::string& path) {
  const auto& files = gSoundFileHandles[static_cast<size_t>(kind / 2)];
  auto it = files.find(path);
  return it == files.end() ? 0 : it->second;
}

// The sound playing is asked for again by file name: it fades from where
// it stands to the new volume and takes the new tempo.
void Retune(const BackgroundSound& b, int32_t fade, int32_t volume, int32_t tempo) {
  // The fields are references, so the const view still writes through to the manager. fade + 1 is
  // never below 1: a fade of 0 or less gives length 1. Both fade origins start at the current
  // volume. The new volume is scaled by Game_System's percent, so volume 80 at 50 percent gives
  // 40.
  b.fade = b.fadeLength = std::max(fade + 1, 1);
  b.fadeInFrom = b.fadeOutFrom = b.volume;
  b.volume = volume * b.percent / 100;
  b.tempo = tempo;
}

// Game_System's playing volume and tempo after a retune.
void RecordRetune(const BackgroundSound& b) {
  // Only the volume and tempo are recorded; item 3 (played[2]) keeps its value.
  b.played[0] = b.volume;
  b.played[1] = b.tempo;
}

}  // namespace

void LoadNamedSound(int32_t kind, int32_t slot, const std::string& name) {
  if (kind < 0 || kind > 2) return;
  const std::string path = gDataFolderName + name;
  // Tables not sized yet: size them so that MidiFlag can check the slot.
  if (kind == 0 && gSound.midiFlags.empty()) SizeSoundTables();
  int32_t* flag = kind == 0 ? MidiFlag(slot) : nullptr;
  if (kind == 0 && !flag) {
    ReportBadSoundIndex(kind, slot);
    return;
  }
  // SE is never treated as MIDI, even with a .mid name.
  const bool midi = kind != 2 && EndsLikeMidi(path);
  if (midi) {
    if (kind == 0) *flag = 1;
  } else {
    if (kind == 0) *flag = 0;
    // A non-MIDI file is loaded once per path. MIDI is read again on each request, so the song
    // under this slot is replaced.
    if (gSoundFileHandles[static_cast<size_t>(kind / 2)].count(path)) return;
  }
  if (LooksLikeImage(path))
    ReportError(1, GetMessageText("音声ファイル読み込みエラー　強制終了の可能性があります"),
                FormatText(GetMessageText("ｻｳﾝﾄﾞ:ﾌｧｲﾙ「%s」は画像ファイルの可能性があります"), {path}),
                ErrorLocationText());
  std::vector<uint8_t> bytes;
  const std::optional<std::string> allowed = ResolveDataFilePath(name);
  // A refused path returns quietly, with no report.
  if (!allowed) return;
  if (!ReadSoundFile(*allowed, bytes)) {
    ReportError(1, GetMessageText("音声ファイル読み込みエラー"),
                FormatText(GetMessageText("ｻｳﾝﾄﾞ:ﾌｧｲﾙ「%s」が見つかりません\n"), {path}), "");
    return;
  }
  // These are the same platform settings LoadDbSound uses: SE ignores the file's own loop and uses
  // create type 0, while BGM and BGS use type 2.
  PlatformSetSoundIgnoreFileLoop(kind == 2 ? 1 : 0);
  PlatformSetSoundCreateType(kind == 2 ? 0 : 2);
  if (kind == 0 && *flag == 1) {
    // The MIDI list number is slot + 1, as in RegisterMidiSongs. A -1 result (player off) is
    // ignored.
    MidiAddSong(bytes.data(), static_cast<int32_t>(bytes.size()), slot + 1);
    return;
  }
  // The slot now holds a non-MIDI sound, so any MIDI song left under its list number is dropped.
  if (kind == 0) MidiDeleteSong(slot + 1);
  const int32_t h = PlatformLoadSoundFromMemory(bytes.data(), static_cast<int64_t>(bytes.size()), 3, -1);
  if (h == -1) return;
  gSoundFileHandles[static_cast<size_t>(kind / 2)][path] = h;
  LoadedSound& sound = KeepSound(h);
  sound.frequency = PlatformGetSoundFrequency(h);
  if (kind == 0) ReadLoopTags(sound, bytes.data(), bytes.size());
}

// Returns the spare row used, -1 on failure, or kNothingMore.
int32_t PlaySoundFile(int32_t kind, int32_t fade, int32_t item3, int32_t volume, int32_t tempo, int32_t position,
                      const std::string& requested) {
  if (requested == "INITIALIZE") {
    PlaySound(0, -1, 0, 0, -1);
    PlaySound(1, -1, 0, 0, -1);
    gSound.Reset();
    return kNothingMore;
  }
  if (kind < 0 || kind > 2) return -1;
  gSoundFileVolume = volume;
  const size_t k = static_cast<size_t>(kind);
  const int32_t cursor = gSoundSpareCursor[k];
  // The next spare row of this kind: the start of its ten spare rows plus the cursor (0 to 9).
  const int32_t slot = gSoundSpareStart[k] + cursor;
  if (slot < 0) {
    // A type with fewer rows than its spare rows has nowhere to put it.
    ReportBadSoundIndex(kind, slot);
    return -1;
  }
  const int32_t type = kind + 1;
  // Grows the type so the spare row exists.
  if (gSystemDatabase.GetDataCount(type) <= slot) gSystemDatabase.SetDataCount(type, slot + 1);

  std::string name;
  for (char ch : requested)
    if (ch != '\r') name += ch;
  const size_t firstBreak = name.find('\n');
  // Rejects a blank request, or one whose first line is empty or a single character; for example,
  // "a\n80" breaks at index 1 and gives -1.
  if (name.empty() || firstBreak == 0 || firstBreak == 1) return -1;
  std::vector<std::string> lines;
  // Splits on line breaks into file, volume, tempo and item 3; for example, "bgm.ogg\n80\n120"
  // sets volume 80 and tempo 120 and keeps the item3 argument.
  for (size_t at = 0;;) {
    const size_t next = name.find('\n', at);
    lines.push_back(name.substr(at, next == std::string::npos ? std::string::npos : next - at));
    if (next == std::string::npos) break;
    at = next + 1;
  }
  const std::string file = lines[0];
  if (lines.size() > 1) {
    volume = LeadingInt(lines[1]);
    gSoundFileVolume = volume;
  }
  if (lines.size() > 2) tempo = LeadingInt(lines[2]);
  if (lines.size() > 3) item3 = LeadingInt(lines[3]);

  const std::string path = gDataFolderName + file;
  // With a start position, any handle already loaded for this path is forgotten in both tables, so
  // LoadNamedSound reads the file again.
  if (position != 0) {
    for (auto& files : gSoundFileHandles) {
      auto it = files.find(path);
      if (it == files.end()) continue;
      ReleaseSound(it->second);
      files.erase(it);
    }
  }
  LoadNamedSound(kind, slot, file);
  const int32_t h = FileHandle(kind, path);
  SoundManager& s = gSound;
  Game_System& sys = gGameSystem;
  // The BGM is asked for again. MIDI has no handle, so it is matched by file name, and other
  // formats by handle. It is retuned instead of restarted.
  if (kind == 0 && ((s.bgmIsMidi && file == sys.currentBgmFile) || (!s.bgmIsMidi && h != 0 && h == s.bgmHandle))) {
    const BackgroundSound b = Background(0);
    Retune(b, fade, volume, tempo);
    if (s.bgmIsMidi) {
      // The tempo percent becomes a factor: 150 gives 1.5.
      MidiSetTempo(tempo * 0.01);
      if (position != 0) {
        MidiStop();
        // Restarts the same song from the position, in milliseconds, with no key shift.
        MidiPlay(s.midiSong, position, 0);
      }
    } else {
      if (position != 0) {
        PlatformStopSound(b.handle, 0);
        PlatformSetSoundPosition(position, b.handle);
        PlatformPlaySound(b.handle, 3, 0);
      }
      // The own rate scaled by the tempo percent: 44100 at 50 gives 22050.
      PlatformSetSoundFrequency(OwnFrequency(b.handle) * tempo / 100, b.handle);
    }
    RecordRetune(b);
    return kNothingMore;
  }
  // The same BGS again keeps its place (no restart at a position).
  if (kind == 1 && h != 0 && h == s.bgsHandle) {
    const BackgroundSound b = Background(1);
    Retune(b, fade, volume, tempo);
    PlatformSetSoundFrequency(OwnFrequency(b.handle) * tempo / 100, b.handle);
    RecordRetune(b);
    return kNothingMore;
  }
  if (kind == 2) {
    // A replaced SE that is still playing is remembered once in replacedSe before its slot is
    // overwritten.
    const int32_t previous = s.cache[2][slot];
    if (previous != 0 && PlatformIsSoundPlaying(previous) == 1 &&
        std::find(s.replacedSe.begin(), s.replacedSe.end(), previous) == s.replacedSe.end())
      s.replacedSe.push_back(previous);
  }
  s.cache[k][slot] = h;
  gSystemDatabase.SetString(type, slot, 0, file);
  gSystemDatabase.SetNumber(type, slot, 1, volume);
  gSystemDatabase.SetNumber(type, slot, 2, tempo);
  // Item 3 is written for BGM and BGS only.
  if (kind != 2) gSystemDatabase.SetNumber(type, slot, 3, item3);
  // (cursor + 9) % 10 is the row used before this one, so with cursor 0 the name of spare row 9 is
  // cleared.
  gSystemDatabase.SetString(type, gSoundSpareStart[k] + (cursor + 9) % 10, 0, "");
  // The cursor wraps after ten: 9 goes back to 0.
  gSoundSpareCursor[k] = (cursor + 1) % 10;
  return slot;
}

// Jumps the BGM or BGS volume to the applied one with a one-step fade starting at the current
// volume; other kinds are ignored.
void SettleMapVolume(int32_t kind, int32_t appliedVolume) {
  if (kind != 0 && kind != 1) return;
  const BackgroundSound b = Background(kind);
  b.fadeInFrom = b.volume;
  b.fadeLength = 1;
  b.fade = 0;
  b.volume = appliedVolume * b.percent / 100;
}

// -1 when the file cannot be loaded as music.
int32_t SoundFileLengthMs(const std::string& path) {
  const OwnedHandle sound(PlatformLoadMusic(path));
  if (!sound) return -1;
  return PlatformGetSoundLength(sound.get());
}
