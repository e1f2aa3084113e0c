// The sound manager's tables: loading by System Database id, loop tags, MIDI
// song registration and the release of sounds no longer needed.
#include <algorithm>
#include <cstring>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/database/database.h"
#include "data/error_report.h"
#include "data/files/event_paths.h"
#include "data/files/game_paths.h"
#include "data/files/stream_functions.h"
#include "platform/platform.h"
#include "sound/midi_library.h"
#include "sound/sound_internal.h"
#include "state/shell_values.h"

SoundManager gSound;
// Loaded sounds by data path: index 0 holds BGM and BGS, index 1 holds SE (see kind / 2).
std::array<std::map<std::string, int32_t>, 2> gSoundFileHandles;
int32_t gBgmBaseVolume = 100, gBgsBaseVolume = 100, gSoundFileVolume = 100;
uint8_t gMidiPaused = 0;
// At -11, RegisterMidiSongs scans no rows, and a spare row (start plus a cursor of at most 9) is
// negative, so PlaySoundFile reports it.
std::array<int32_t, 3> gSoundSpareStart = {-11, -11, -11};
std::array<int32_t, 3> gSoundSpareCursor = {0, 0, 0};

namespace sound_detail {

int32_t RowNumber(int32_t kind, int32_t id, int32_t item) { return gSystemDatabase.GetNumber(kind + 1, id, item); }
std::string RowText(int32_t kind, int32_t id, int32_t item) { return gSystemDatabase.GetString(kind + 1, id, item); }
int32_t RowCount(int32_t kind) { return gSystemDatabase.GetDataCount(kind + 1); }

// gSEandBGM 1 lets only SE sound, 2 only BGM and BGS, 3 all; any other value lets none sound.
bool KindAllowed(int32_t kind) {
  if (kind == 2) return gSEandBGM == 1 || gSEandBGM == 3;
  return gSEandBGM == 2 || gSEandBGM == 3;
}

int32_t* MidiFlag(int32_t id) {
  if (id < 0 || id >= static_cast<int32_t>(gSound.midiFlags.size())) return nullptr;
  return &gSound.midiFlags[static_cast<size_t>(id)];
}

// Tests the four characters starting 4 and 5 from the end, so one trailing character is allowed:
// "song.MIDI" has size 9, and back 5 gives ".MID".
bool EndsLikeMidi(const std::string& path) {
  for (size_t back : {4u, 5u}) {
    if (path.size() < back) continue;
    const std::string at = path.substr(path.size() - back, 4);
    if (at == ".mid" || at == ".MID") return true;
  }
  return false;
}

bool ContainsMidi(const std::string& name) {
  return name.find(".mid") != std::string::npos || name.find(".MID") != std::string::npos;
}

bool ReadSoundFile(const std::string& path, std::vector<uint8_t>& bytes) { return PlatformReadWholeFile(path, bytes); }

void ReportBadSoundIndex(int32_t kind, int32_t id) {
  ReportError(1, GetMessageText("サウンドデータを正常に読み込めませんでした"), FormatText("Type%d-%d", {kind + 1, id}),
              ErrorLocationText());
}

// Truncates percent times volumeFactor; with 2.5, as SizeSoundTables sets it, 100 gives 250.
int32_t PlatformVolume(double percent) { return static_cast<int32_t>(percent * gSound.volumeFactor); }

namespace {
// Looks up without inserting, unlike operator[], so the queries below never add entries.
const LoadedSound* Find(int32_t handle) {
  const auto it = gSound.sounds.find(handle);
  return it != gSound.sounds.end() ? &it->second : nullptr;
}
}  // namespace

int32_t OwnFrequency(int32_t handle) {
  const LoadedSound* sound = Find(handle);
  return sound != nullptr ? sound->frequency : 0;
}
int32_t LoopStartOf(int32_t handle) {
  const LoadedSound* sound = Find(handle);
  return sound != nullptr ? sound->loopStart : 0;
}
int32_t LoopEndOf(int32_t handle) {
  const LoadedSound* sound = Find(handle);
  return sound != nullptr ? sound->loopEnd : 0;
}

// operator[] makes the entry when missing; the caller fills in the frequency and loop points.
LoadedSound& KeepSound(int32_t handle) {
  LoadedSound& sound = gSound.sounds[handle];
  sound.handle.reset(handle);
  return sound;
}

// Handles are never reused, so what the manager knows of a deleted one goes
// with it; a long session would otherwise keep an entry per sound it loaded.
void ReleaseSound(int32_t handle) { gSound.sounds.erase(handle); }

}  // namespace sound_detail

using namespace sound_detail;

SoundManager::SoundManager() {
  gSoundFileHandles[0].clear();
  gSoundFileHandles[1].clear();
}

// RebuildSoundManager's temporary runs this destructor as well, so a rebuild deletes every
// platform sound.
SoundManager::~SoundManager() {
  PlatformDeleteAllSounds(0);
  gSoundFileHandles[0].clear();
  gSoundFileHandles[1].clear();
}

void SoundManager::Reset() {
  // Twenty flags past the BGM rows, all reset to 0, which is not MIDI.
  midiFlags.assign(static_cast<size_t>(std::max(RowCount(0), 0) + 20), 0);
  // The cache goes before the handles are zeroed.
  ReleaseSoundCache(true);
  bgmPrevHandle = bgmHandle = bgsPrevHandle = bgsHandle = 0;
  bgmFade = bgsFade = bgmFadeLength = bgsFadeLength = -1;
  bgmVolume = bgsVolume = bgmTempo = bgsTempo = 100;
  bgmIsMidi = 0;
  midiPrepared = 0;
  gSoundFileHandles[0].clear();
  gSoundFileHandles[1].clear();
  seHandles.clear();
  seDelays.clear();
  seTags.clear();
  replacedSe.clear();
}

void SizeSoundTables() {
  gSound.midiFlags.assign(static_cast<size_t>(std::max(RowCount(0), 0) + 20), 0);
  // Reset leaves volumeFactor alone; only this sets it.
  gSound.volumeFactor = 2.5;
}

void ClearSoundPlayingLists() {
  gSound.seHandles.clear();
  gSound.seDelays.clear();
  gSound.seTags.clear();
  gSound.replacedSe.clear();
}

void RebuildSoundManager() { gSound = SoundManager(); }

bool LoadDbSound(int32_t kind, int32_t id) {
  // True means nothing is left to do, false a failure or a row this call won't load. id -1
  // requests nothing.
  if (id == -1) return true;
  if (kind < 0 || kind > 2) return false;
  if (!KindAllowed(kind)) return true;
  if (id < -1) return false;  // no row: nothing to load
  if (kind == 0) {
    // A BGM row flagged MIDI belongs to the MIDI player, not the platform.
    if (const int32_t* flag = MidiFlag(id); flag && *flag == 1) return false;
  }
  // Spare rows are loaded by file name in PlaySoundFile, not here.
  if (id >= gSoundSpareStart[static_cast<size_t>(kind)]) return true;
  PlatformSetSoundIgnoreFileLoop(kind == 2 ? 1 : 0);
  PlatformSetSoundCreateType(kind == 2 ? 0 : 2);
  // The platform settings above are applied even when the sound is already cached.
  if (gSound.cache[static_cast<size_t>(kind)][id] != 0) return true;
  const std::string name = RowText(kind, id, 0);
  const std::string path = gDataFolder + name;
  std::vector<uint8_t> bytes;
  const std::optional<std::string> allowed = name.empty() ? std::nullopt : ResolveDataFilePath(name);
  // A non-empty name whose path is refused fails without a report; an empty name reaches the
  // blank-name message below.
  if (!name.empty() && !allowed) return false;
  if (!allowed || !ReadSoundFile(*allowed, bytes)) {
    const std::string message =
        name.empty()
            ? FormatText(
                  GetMessageText(
                      "ｼｽﾃﾑDBﾀｲﾌﾟ%d-%d のファイル名を読み込もうとしましたが空欄です。ファイル名を設定してください。"),
                  {kind + 1, id})
            : FormatText(GetMessageText("ｼｽﾃﾑDBﾀｲﾌﾟ%d-%d:%s が見つかりません"), {kind + 1, id, path});
    ReportError(1, GetMessageText("音声ファイル読み込みエラー"), message, ErrorLocationText());
    return false;
  }
  if (kind != 0 && ContainsMidi(name)) {
    ReportError(1,
                GetMessageText(kind == 1 ? "音声ファイル読み込みエラー  BGSにMIDIが設定されています"
                                         : "音声ファイル読み込みエラー　SEにMIDIが設定されています"),
                name, ErrorLocationText());
    return false;
  }
  const int32_t handle = PlatformLoadSoundFromMemory(bytes.data(), static_cast<int64_t>(bytes.size()), 3, -1);
  if (handle == -1) return false;
  gSound.cache[static_cast<size_t>(kind)][id] = handle;
  LoadedSound& sound = KeepSound(handle);
  sound.frequency = PlatformGetSoundFrequency(handle);
  // Loop tags are read for BGM and BGS only.
  if (kind != 2) ReadLoopTags(sound, bytes.data(), bytes.size());
  return true;
}

void ReadLoopTags(LoadedSound& sound, const uint8_t* bytes, size_t size) {
  auto digits = [&](size_t at) {
    int64_t value = 0;
    // The value < INT32_MAX guard stops the int64 before it can overflow; digits end at the first
    // non-digit.
    while (at < size && bytes[at] >= '0' && bytes[at] <= '9' && value < INT32_MAX)
      value = value * 10 + (bytes[at++] - '0');
    return static_cast<int32_t>(std::min<int64_t>(value, INT32_MAX));
  };
  int32_t start = 0, length = 0;
  // Tags are searched for only in the first 1000 bytes, and a later match overrides an earlier
  // one; size - i cannot underflow since i < size.
  const size_t scan = std::min<size_t>(size, 1000);
  for (size_t i = 0; i < scan; ++i) {
    if (bytes[i] != 'L') continue;
    if (size - i >= 10 && std::memcmp(bytes + i, "LOOPSTART=", 10) == 0) start = digits(i + 10);
    if (size - i >= 11 && std::memcmp(bytes + i, "LOOPLENGTH=", 11) == 0) length = digits(i + 11);
  }
  if (start != 0) sound.loopStart = start;
  // The loop end is start plus length: LOOPSTART=1000 and LOOPLENGTH=5000 give 6000. A zero start
  // or length leaves the field as it was.
  if (length != 0) sound.loopEnd = static_cast<int32_t>(std::min<int64_t>(int64_t{start} + length, INT32_MAX));
}

void RegisterMidiSongs() {
  if (gSound.midiFlags.empty()) SizeSoundTables();
  // Only rows before the spare rows are scanned.
  for (int32_t row = 0; row < gSoundSpareStart[0]; ++row) {
    const std::string item = RowText(0, row, 0);
    const std::string path = gDataFolderName + item;
    if (!EndsLikeMidi(path)) continue;
    int32_t* flag = MidiFlag(row);
    if (!flag) {
      ReportBadSoundIndex(0, row);
      continue;
    }
    std::vector<uint8_t> bytes;
    const std::optional<std::string> allowed = ResolveDataFilePath(item);
    if (!allowed) continue;
    if (!ReadSoundFile(*allowed, bytes)) {
      ReportError(1, GetMessageText("MIDI読み込みエラー"),
                  FormatText(GetMessageText("[初期化]MIDIファイル Type%d-%d:%s が見つかりません\n"), {1, row, item}),
                  "");
      *flag = -1;
      continue;
    }
    // The flag is set to 1 even when the player is off, so LoadDbSound still refuses to load the
    // row through the platform.
    if (gMidiLoaded) MidiAddSong(bytes.data(), static_cast<int32_t>(bytes.size()), row + 1);
    *flag = 1;
  }
  gSound.midiPrepared = 1;
}

bool UnloadSound(int32_t kind, int32_t id) {
  if (id < 0 || kind < 0 || kind > 2) return false;
  auto& cache = gSound.cache[static_cast<size_t>(kind)];
  const int32_t handle = cache[id];
  // The BGM and BGS playing now are never unloaded.
  if (handle == 0 || handle == gSound.bgmHandle || handle == gSound.bgsHandle) return false;
  PlatformStopSound(handle, 0);
  ReleaseSound(handle);
  cache[id] = 0;
  // A spare row also drops the file-table entry of its current name.
  if (id >= gSoundSpareStart[static_cast<size_t>(kind)]) {
    auto& files = gSoundFileHandles[static_cast<size_t>(kind / 2)];
    auto it = files.find(gDataFolderName + RowText(kind, id, 0));
    if (it != files.end()) {
      PlatformStopSound(it->second, 0);
      ReleaseSound(it->second);
      files.erase(it);
    }
  }
  return true;
}

namespace {

void EraseFileEntries(int32_t kind, int32_t handle, bool firstOnly) {
  auto& files = gSoundFileHandles[static_cast<size_t>(kind / 2)];
  for (auto it = files.begin(); it != files.end();) {
    if (it->second != handle) {
      ++it;
      continue;
    }
    it = files.erase(it);
    // firstOnly removes just the first path mapped to the handle.
    if (firstOnly) return;
  }
}

bool InSeList(int32_t handle) {
  return std::find(gSound.seHandles.begin(), gSound.seHandles.end(), handle) != gSound.seHandles.end();
}

}  // namespace

void ReleaseOldSound(int32_t kind, int32_t handle) {
  if (handle == 0 || kind < 0 || kind > 2) return;
  // Handles still in use are kept: the current BGM or BGS, or an SE still listed.
  if (kind == 0 && gSound.bgmHandle != 0 && handle == gSound.bgmHandle) return;
  if (kind == 1 && gSound.bgsHandle != 0 && handle == gSound.bgsHandle) return;
  if (kind == 2 && InSeList(handle)) return;
  auto& cache = gSound.cache[static_cast<size_t>(kind)];
  const int32_t rows = RowCount(kind);
  for (auto& [id, cached] : cache) {
    if (id < 0) continue;
    // Stops at the first id not below the row count, and only the first row holding the handle is
    // cleared.
    if (id >= rows) break;
    if (cached != handle) continue;
    cached = 0;
    PlatformStopSound(handle, 0);
    ReleaseSound(handle);
    break;
  }
  EraseFileEntries(kind, handle, true);
}

bool ReleaseSoundCache(bool all) {
  for (int32_t kind = 0; kind < 3; ++kind) {
    const int32_t rows = RowCount(kind);
    for (auto& [id, handle] : gSound.cache[static_cast<size_t>(kind)]) {
      if (id < 0) continue;
      if (id >= rows) break;
      if (handle == 0) continue;
      // Without all, sounds still playing (any nonzero status) and listed SEs are kept.
      if (!all && (PlatformIsSoundPlaying(handle) != 0 || (kind == 2 && InSeList(handle)))) continue;
      const int32_t released = handle;
      ReleaseSound(released);
      handle = 0;
      EraseFileEntries(kind, released, false);
    }
  }
  if (all) {
    // Every platform sound goes, the manager's and any other.
    gSound.sounds.clear();
    PlatformDeleteAllSounds(0);
    gSoundFileHandles[0].clear();
    gSoundFileHandles[1].clear();
  }
  return true;
}
