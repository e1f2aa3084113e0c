// The MIDI library over a General MIDI synthesiser: songs registered from
// memory by list number, one song playing at a time (looping), rendered
// into one mixer voice. The synthesiser renders on the mixing thread; the
// main thread's calls and the rendering share the player under one lock.
#include "sound/midi_library.h"


#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <vector>

#include "state/shell_values.h"
#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/game_basic_data.h"
#include "platform/platform.h"
#include "platform/terminal.h"
#include "sound/fluidsynth_library.h"

int32_t gMidiLoaded = 0;
void* gMidiModule = nullptr;

Ggs4OpenDeviceFn GGS4OpenDevice = nullptr;
Ggs4PlayFn GGS4Play = nullptr;
Ggs4StopFn GGS4Stop = nullptr;
Ggs4PauseFn GGS4Pause = nullptr;
Ggs4RestartFn GGS4Restart = nullptr;
Ggs4SetMasterTempoFn GGS4SetMasterTempo = nullptr;
Ggs4SetMasterVolumeFn GGS4SetMasterVolume = nullptr;
Ggs4GetPlayerStatusFn GGS4GetPlayerStatus = nullptr;
Ggs4AddListFromMemoryFn GGS4AddListFromMemory = nullptr;
Ggs4DeleteListItemFn GGS4DeleteListItem = nullptr;
Ggs4ClearListFn GGS4ClearList = nullptr;
Ggs4GetSmfInformationFn GGS4GetSmfInformation = nullptr;
MidiLibrary* gMidiLibrary = nullptr;

namespace {

struct MidiPlayer {
  std::mutex mutex;  // the player and the synthesiser between threads
  fluid_settings_t* settings = nullptr;
  fluid_synth_t* synth = nullptr;
  fluid_player_t* player = nullptr;
  std::map<int32_t, std::vector<uint8_t>> songs;  // list number -> SMF bytes
  int32_t song = 0;
  int32_t keyShift = 0;
  double tempo = 1.0;
  bool paused = false;
  std::atomic<float> gain{1.0f};
  int32_t voice = -1;  // the mixer voice the synthesiser renders into
  bool deviceOpen = false;
};

MidiPlayer& Midi() {
  static MidiPlayer& midi = *new MidiPlayer;
  return midi;
}

// The General MIDI SoundFonts of the usual Debian places.
constexpr const char* kSoundFontCandidates[] = {
    "/usr/share/sounds/sf2/FluidR3_GM.sf2", "/usr/share/sounds/sf2/GeneralUser_GS.sf2",
    "/usr/share/sounds/sf2/default-GM.sf2", "/usr/share/sounds/sf2/TimGM6mb.sf2", "/usr/share/soundfonts/default.sf2"};

// The SoundFont: VARN_SOUNDFONT when set, else the largest General MIDI font
// of the usual Debian places, else the small one every setup installs.
std::string FindSoundFont() {
  if (const char* chosen = PlatformSetting("VARN_SOUNDFONT"))
    return std::filesystem::is_regular_file(chosen) ? chosen : std::string();
  const auto& candidates = kSoundFontCandidates;
  std::string best;
  std::uintmax_t bestSize = 0;
  for (const char* path : candidates) {
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error)) continue;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!error && size > bestSize) {
      best = path;
      bestSize = size;
    }
  }
  return best;
}

void Render(float* stereo, int32_t frames) {
  MidiPlayer& m = Midi();
  std::lock_guard lock(m.mutex);
  if (!m.synth || !m.player || m.paused) return;
  FluidSynth().fluid_synth_write_float(m.synth, frames, stereo, 0, 2, stereo, 1, 2);
  const float gain = m.gain.load();
  for (int32_t i = 0; i < frames * 2; ++i) stereo[i] *= gain;
}

// The mixer voice; made again when the sounds were all deleted (a reset
// releases every platform sound).
void EnsureVoice() {
  MidiPlayer& m = Midi();
  if (m.voice != -1 && PlatformIsSoundPlaying(m.voice) != -1) return;
  m.voice = PlatformMakeGeneratedSound(Render);
}

// Shifts notes of the melodic channels by the song's key shift.
int HandleEvent(void* data, fluid_midi_event_t* event) {
  MidiPlayer& m = *static_cast<MidiPlayer*>(data);
  const FluidSynthLibrary& fluid = FluidSynth();
  const int type = fluid.fluid_midi_event_get_type(event);
  if (m.keyShift != 0 && (type == 0x80 || type == 0x90) && fluid.fluid_midi_event_get_channel(event) != 9)
    fluid.fluid_midi_event_set_key(event, std::clamp(fluid.fluid_midi_event_get_key(event) + m.keyShift, 0, 127));
  return fluid.fluid_synth_handle_midi_event(m.synth, event);
}

void DropPlayerLocked(MidiPlayer& m) {
  if (!m.player) return;
  FluidSynth().fluid_player_stop(m.player);
  FluidSynth().delete_fluid_player(m.player);
  m.player = nullptr;
  FluidSynth().fluid_synth_all_sounds_off(m.synth, -1);
  FluidSynth().fluid_synth_system_reset(m.synth);
}

int32_t Division(const std::vector<uint8_t>& smf) {
  if (smf.size() < 14 || std::memcmp(smf.data(), "MThd", 4) != 0) return 480;
  const int32_t d = (smf[12] << 8) | smf[13];
  return d > 0 && d < 0x8000 ? d : 480;
}

// The SoundFont loader spreads its work over the OpenMP runtime's thread
// pool. That pool does not survive fork(): a forked child (the test harness
// runs whole games so) that loads a SoundFont again waits for ever on pool
// threads that are not there. One thread loads it instead; the runtime is
// the loader's own dependency, so its setter is looked up, not linked.
void LoadSoundFontsOnOneThread() {
  if (auto set = FluidSynth().omp_set_num_threads) set(1);
}

// Opening the device only checks for a SoundFont: the synthesiser and the
// SoundFont (a good part of a second to load) are made when the first song
// plays, as most games play no MIDI.
int32_t OpenDevice(int32_t, int32_t) {
  MidiPlayer& m = Midi();
  if (m.deviceOpen) return 0;
  if (FindSoundFont().empty()) return -1;
  m.deviceOpen = true;
  return 0;
}

// Makes the synthesiser with its SoundFont, outside the lock so that the
// mixer's other voices go on meanwhile; false when it cannot be made.
bool MakeSynth(MidiPlayer& m) {
  if (m.synth) return true;
  if (!m.deviceOpen) return false;
  const std::string font = FindSoundFont();
  if (font.empty() || LoadFluidSynth() == nullptr) return false;
  FluidSynth().fluid_set_log_function(FLUID_WARN, nullptr, nullptr);
  FluidSynth().fluid_set_log_function(FLUID_INFO, nullptr, nullptr);
  FluidSynth().fluid_set_log_function(FLUID_DBG, nullptr, nullptr);
  fluid_settings_t* settings = FluidSynth().new_fluid_settings();
  FluidSynth().fluid_settings_setnum(settings, "synth.sample-rate", kPlatformSoundOutputRate);
  FluidSynth().fluid_settings_setstr(settings, "player.timing-source", "sample");
  FluidSynth().fluid_settings_setint(settings, "synth.threadsafe-api", 1);
  fluid_synth_t* synth = FluidSynth().new_fluid_synth(settings);
  LoadSoundFontsOnOneThread();
  if (!synth || FluidSynth().fluid_synth_sfload(synth, font.c_str(), 1) == FLUID_FAILED) {
    if (synth) FluidSynth().delete_fluid_synth(synth);
    FluidSynth().delete_fluid_settings(settings);
    return false;
  }
  std::lock_guard lock(m.mutex);
  m.settings = settings;
  m.synth = synth;
  return true;
}

int32_t Play(int32_t, int32_t listNumber, int32_t startMs, int32_t, int32_t keyShift) {
  MidiPlayer& m = Midi();
  if (!MakeSynth(m)) return -1;
  EnsureVoice();
  std::lock_guard lock(m.mutex);
  DropPlayerLocked(m);
  auto song = m.songs.find(listNumber);
  if (song == m.songs.end()) return -1;
  m.player = FluidSynth().new_fluid_player(m.synth);
  if (!m.player) return -1;
  m.song = listNumber;
  m.keyShift = keyShift;
  m.paused = false;
  FluidSynth().fluid_player_set_playback_callback(m.player, HandleEvent, &m);
  FluidSynth().fluid_player_add_mem(m.player, song->second.data(), song->second.size());
  FluidSynth().fluid_player_set_loop(m.player, -1);
  FluidSynth().fluid_player_set_tempo(m.player, FLUID_PLAYER_TEMPO_INTERNAL, m.tempo);
  FluidSynth().fluid_player_play(m.player);
  if (startMs > 0) {
    // From milliseconds at the standard tempo of 120 beats a minute.
    const int64_t ticks = int64_t{startMs} * Division(song->second) / 500;
    FluidSynth().fluid_player_seek(m.player, static_cast<int>(std::min<int64_t>(ticks, INT32_MAX)));
  }
  return 0;
}

int32_t Stop(int32_t) {
  MidiPlayer& m = Midi();
  std::lock_guard lock(m.mutex);
  if (m.synth) DropPlayerLocked(m);
  m.paused = false;
  return 0;
}

int32_t Pause() {
  MidiPlayer& m = Midi();
  std::lock_guard lock(m.mutex);
  m.paused = true;
  return 0;
}

int32_t Restart() {
  EnsureVoice();
  MidiPlayer& m = Midi();
  std::lock_guard lock(m.mutex);
  m.paused = false;
  return 0;
}

void SetMasterTempo(float tempo) {
  MidiPlayer& m = Midi();
  std::lock_guard lock(m.mutex);
  m.tempo = std::clamp(static_cast<double>(tempo), 0.01, 100.0);
  if (m.player) FluidSynth().fluid_player_set_tempo(m.player, FLUID_PLAYER_TEMPO_INTERNAL, m.tempo);
}

// The master volume: 0 and above as recorded, each step below half a
// decibel quieter, -127 and below silent.
void SetMasterVolume(int32_t volume) {
  const float gain = volume >= 0 ? 1.0f : volume <= -127 ? 0.0f : std::pow(10.0f, volume * 0.5f / 20.0f);
  Midi().gain.store(gain);
}

void PutInt(void* record, int32_t size, int32_t index, int32_t value) {
  if ((index + 1) * 4 > size) return;
  std::memcpy(static_cast<uint8_t*>(record) + index * 4, &value, 4);
}

// Status: state (0 stopped, 1 playing, 2 paused), tempo in microseconds a
// quarter, current tick, list number, key shift.
void GetPlayerStatus(void* status, int32_t size) {
  if (!status || size <= 0) return;
  std::memset(status, 0, static_cast<size_t>(size));
  MidiPlayer& m = Midi();
  std::lock_guard lock(m.mutex);
  const bool playing = m.player && FluidSynth().fluid_player_get_status(m.player) == FLUID_PLAYER_PLAYING;
  PutInt(status, size, 0, !playing ? 0 : m.paused ? 2 : 1);
  PutInt(status, size, 1, m.player ? FluidSynth().fluid_player_get_midi_tempo(m.player) : 0);
  PutInt(status, size, 2, m.player ? FluidSynth().fluid_player_get_current_tick(m.player) : 0);
  PutInt(status, size, 3, m.player ? m.song : 0);
  PutInt(status, size, 4, m.keyShift);
}

int32_t AddListFromMemory(const void* bytes, int32_t size, int32_t, int32_t listNumber) {
  if (!bytes || size <= 0) return -1;
  const auto* p = static_cast<const uint8_t*>(bytes);
  MidiPlayer& m = Midi();
  std::lock_guard lock(m.mutex);
  m.songs[listNumber].assign(p, p + size);
  return 0;
}

void DeleteListItem(int32_t listNumber) {
  MidiPlayer& m = Midi();
  std::lock_guard lock(m.mutex);
  if (m.song == listNumber) DropPlayerLocked(m);
  m.songs.erase(listNumber);
}

void ClearList() {
  MidiPlayer& m = Midi();
  std::lock_guard lock(m.mutex);
  if (m.synth) DropPlayerLocked(m);
  m.songs.clear();
}

// Information: format, track count, ticks a quarter, the song's length in
// ticks; -1 when the list number holds no song.
int32_t GetSmfInformation(void* info, int32_t size, int32_t listNumber) {
  if (!info || size <= 0) return -1;
  std::memset(info, 0, static_cast<size_t>(size));
  MidiPlayer& m = Midi();
  std::lock_guard lock(m.mutex);
  auto song = m.songs.find(listNumber);
  if (song == m.songs.end()) return -1;
  const std::vector<uint8_t>& smf = song->second;
  if (smf.size() < 14) return -1;
  PutInt(info, size, 0, (smf[8] << 8) | smf[9]);
  PutInt(info, size, 1, (smf[10] << 8) | smf[11]);
  PutInt(info, size, 2, Division(smf));
  return 0;
}

}  // namespace

MidiLibrary* MidiLibrary::Instance() {
  if (!gMidiLibrary) gMidiLibrary = new MidiLibrary;
  return gMidiLibrary;
}

int32_t MidiLibrary::OpenDevice(int32_t device) { return GGS4OpenDevice ? GGS4OpenDevice(device, 0) : 15; }

void MidiLibrary::ClearList() {
  if (GGS4ClearList) GGS4ClearList();
}

namespace {

std::string NoSoundFontText() {
  std::string places;
  if (const char* chosen = PlatformSetting("VARN_SOUNDFONT")) {
    places = std::string("\r\n  VARN_SOUNDFONT=") + chosen;
  } else {
    for (const char* path : kSoundFontCandidates) places += std::string("\r\n  ") + path;
  }
  // The player's own message: MIDI here needs a SoundFont, not a library
  // next to the program (the catalogue's text names a Windows DLL).
  const char* format =
      gMessageLanguage == 0
          ? "MIDIの再生に使う General MIDI の SoundFont が見つかりませんでした。\r\n探した場所:%s\r\n\r\n"
            "環境変数 VARN_SOUNDFONT で .sf2 ファイルを指定するか、Debian のパッケージ timgm6mb-soundfont"
            "（または fluid-soundfont-gm）を入れてください。\r\nMIDI再生なしで起動します。"
          : "No General MIDI SoundFont was found to play MIDI with.\r\nLooked for:%s\r\n\r\n"
            "Name a .sf2 file with the environment variable VARN_SOUNDFONT, or install the Debian package "
            "timgm6mb-soundfont (or fluid-soundfont-gm).\r\nThe game starts without MIDI.";
  return FormatText(format, {places});
}

}  // namespace

void LoadMidiLibrary() {
  if (gMidiModule == nullptr) {
    if (FindSoundFont().empty()) {
      PlatformMessageBox(NoSoundFontText(), GetMessageText("初期化失敗"), PlatformMessageBoxButtons::OkCancel);
      gMidiLoaded = 0;
      return;
    }
    gMidiModule = &Midi();
    GGS4OpenDevice = ::OpenDevice;
    GGS4Play = Play;
    GGS4Stop = Stop;
    GGS4Pause = Pause;
    GGS4Restart = Restart;
    GGS4SetMasterTempo = SetMasterTempo;
    GGS4SetMasterVolume = SetMasterVolume;
    GGS4GetPlayerStatus = GetPlayerStatus;
    GGS4AddListFromMemory = AddListFromMemory;
    GGS4DeleteListItem = DeleteListItem;
    GGS4ClearList = ::ClearList;
    GGS4GetSmfInformation = GetSmfInformation;
  }
  MidiLibrary::Instance()->OpenDevice(gGameBasicData.MidiDeviceChoice() != 0 ? -1100 : -1);
}

void UnloadMidiLibrary() {
  GGS4OpenDevice = nullptr;
  GGS4Play = nullptr;
  GGS4Stop = nullptr;
  GGS4Pause = nullptr;
  GGS4Restart = nullptr;
  GGS4SetMasterTempo = nullptr;
  GGS4SetMasterVolume = nullptr;
  GGS4GetPlayerStatus = nullptr;
  GGS4AddListFromMemory = nullptr;
  GGS4DeleteListItem = nullptr;
  GGS4ClearList = nullptr;
  GGS4GetSmfInformation = nullptr;
  MidiPlayer& m = Midi();
  {
    std::lock_guard lock(m.mutex);
    if (m.synth) DropPlayerLocked(m);
    m.songs.clear();
  }
  if (m.voice != -1) PlatformDeleteHandle(m.voice, 0);
  m.voice = -1;
  {
    std::lock_guard lock(m.mutex);
    if (m.synth) FluidSynth().delete_fluid_synth(m.synth);
    if (m.settings) FluidSynth().delete_fluid_settings(m.settings);
    m.synth = nullptr;
    m.settings = nullptr;
    m.deviceOpen = false;
    m.tempo = 1.0;
    m.gain.store(1.0f);
  }
  gMidiModule = nullptr;
}
