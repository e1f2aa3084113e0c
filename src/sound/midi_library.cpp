// The MIDI player over a General MIDI synthesiser: songs registered from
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

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "catalogue/player_text.h"
#include "platform/owned_handle.h"
#include "platform/platform.h"
#include "platform/terminal.h"
#include "sound/fluidsynth_library.h"
#include "state/shell_values.h"

int32_t gMidiLoaded = 0;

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
  int32_t volume = 0;  // the master volume last set
  std::atomic<float> gain{1.0f};
  OwnedHandle voice;  // the mixer voice the synthesiser renders into
  bool on = false;    // LoadMidiLibrary found a SoundFont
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
  if (m.voice && PlatformIsSoundPlaying(m.voice.get()) != -1) return;
  m.voice.reset(PlatformMakeGeneratedSound(Render));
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

// Makes the synthesiser with its SoundFont (a good part of a second to load,
// so not before the first song plays: most games play no MIDI), outside the
// lock so that the mixer's other voices go on meanwhile; false when it
// cannot be made.
bool MakeSynth(MidiPlayer& m) {
  if (m.synth) return true;
  if (!m.on) return false;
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

std::string NoSoundFontText() {
  std::string places;
  if (const char* chosen = PlatformSetting("VARN_SOUNDFONT")) {
    places = std::string("\r\n  VARN_SOUNDFONT=") + chosen;
  } else {
    for (const char* path : kSoundFontCandidates) places += std::string("\r\n  ") + path;
  }
  // The player's own message: MIDI here needs a SoundFont, not a library
  // next to the program (the catalogue's text names a Windows DLL).
  const char* format = PlayerText(
      "MIDIの再生に使う General MIDI の SoundFont が見つかりませんでした。\r\n探した場所:%s\r\n\r\n"
      "環境変数 VARN_SOUNDFONT で .sf2 ファイルを指定するか、Debian のパッケージ timgm6mb-soundfont"
      "（または fluid-soundfont-gm）を入れてください。\r\nMIDI再生なしで起動します。",
      "No General MIDI SoundFont was found to play MIDI with.\r\nLooked for:%s\r\n\r\n"
      "Name a .sf2 file with the environment variable VARN_SOUNDFONT, or install the Debian package "
      "timgm6mb-soundfont (or fluid-soundfont-gm).\r\nThe game starts without MIDI.");
  return FormatText(format, {places});
}

}  // namespace

void LoadMidiLibrary() {
  MidiPlayer& m = Midi();
  if (m.on) return;
  if (FindSoundFont().empty()) {
    PlatformMessageBox(NoSoundFontText(), GetMessageText("初期化失敗"), PlatformMessageBoxButtons::OkCancel);
    gMidiLoaded = 0;
    return;
  }
  m.on = true;
}

void UnloadMidiLibrary() {
  MidiPlayer& m = Midi();
  {
    std::lock_guard lock(m.mutex);
    if (m.synth) DropPlayerLocked(m);
    m.songs.clear();
    m.on = false;
  }
  m.voice.reset();
  {
    std::lock_guard lock(m.mutex);
    if (m.synth) FluidSynth().delete_fluid_synth(m.synth);
    if (m.settings) FluidSynth().delete_fluid_settings(m.settings);
    m.synth = nullptr;
    m.settings = nullptr;
    m.song = 0;
    m.keyShift = 0;
    m.tempo = 1.0;
    m.paused = false;
    m.volume = 0;
    m.gain.store(1.0f);
  }
}

bool MidiLibraryLoaded() { return Midi().on; }

int32_t MidiAddSong(const void* bytes, int32_t size, int32_t listNumber) {
  MidiPlayer& m = Midi();
  if (!m.on || !bytes || size <= 0) return -1;
  const auto* p = static_cast<const uint8_t*>(bytes);
  std::lock_guard lock(m.mutex);
  m.songs[listNumber].assign(p, p + size);
  return 0;
}

void MidiDeleteSong(int32_t listNumber) {
  MidiPlayer& m = Midi();
  std::lock_guard lock(m.mutex);
  if (m.song == listNumber) DropPlayerLocked(m);
  m.songs.erase(listNumber);
}

void MidiClearSongs() {
  MidiPlayer& m = Midi();
  std::lock_guard lock(m.mutex);
  if (m.synth) DropPlayerLocked(m);
  m.songs.clear();
}

int32_t MidiPlay(int32_t listNumber, int32_t startMs, int32_t keyShift) {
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

void MidiStop() {
  MidiPlayer& m = Midi();
  std::lock_guard lock(m.mutex);
  if (m.synth) DropPlayerLocked(m);
  m.paused = false;
}

void MidiPause() {
  MidiPlayer& m = Midi();
  if (!m.on) return;
  std::lock_guard lock(m.mutex);
  m.paused = true;
}

void MidiRestart() {
  MidiPlayer& m = Midi();
  if (!m.on) return;
  EnsureVoice();
  std::lock_guard lock(m.mutex);
  m.paused = false;
}

void MidiSetTempo(double tempo) {
  MidiPlayer& m = Midi();
  if (!m.on) return;
  std::lock_guard lock(m.mutex);
  m.tempo = std::clamp(tempo, 0.01, 100.0);
  if (m.player) FluidSynth().fluid_player_set_tempo(m.player, FLUID_PLAYER_TEMPO_INTERNAL, m.tempo);
}

void MidiSetVolume(int32_t volume) {
  MidiPlayer& m = Midi();
  if (!m.on) return;
  const float gain = volume >= 0 ? 1.0f : volume <= -127 ? 0.0f : std::pow(10.0f, volume * 0.5f / 20.0f);
  std::lock_guard lock(m.mutex);
  m.volume = volume;
  m.gain.store(gain);
}

MidiStatus GetMidiStatus() {
  MidiPlayer& m = Midi();
  std::lock_guard lock(m.mutex);
  MidiStatus status;
  const bool playing = m.player && FluidSynth().fluid_player_get_status(m.player) == FLUID_PLAYER_PLAYING;
  status.state = !playing ? 0 : m.paused ? 2 : 1;
  status.song = m.player ? m.song : 0;
  status.keyShift = m.keyShift;
  status.volume = m.volume;
  status.tempo = m.tempo;
  return status;
}
