// Where the mixed sound goes: the audio device of the window back end (SDL's
// audio thread pulls from the mixer), or, headless, a pull by the virtual
// clock that also writes VARN_AUDIO_OUT.
#include <dlfcn.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "platform/backends/backend.h"
#include "platform/backends/desktop.h"
#include "platform/backends/sdl_library.h"
#include "platform/sound/sound.h"
#include "platform/sound/sound_mixer.h"
#include "platform/terminal.h"

namespace {

void DeviceCallback(void*, Uint8* stream, int length) {
  PlatformMixSoundInt16(reinterpret_cast<int16_t*>(stream), length / 4);
}

struct HeadlessOutput {
  std::mutex mutex;
  int64_t framesMixed = 0;
  std::string path;  // VARN_AUDIO_OUT as last seen
  std::FILE* file = nullptr;
  uint32_t dataBytes = 0;
  // Why the file could not be written ("" while it could), and whether
  // that was said.
  std::string problem;
  bool problemSaid = false;
};

HeadlessOutput& Output() {
  static HeadlessOutput& out = *new HeadlessOutput;
  return out;
}

void Put32(std::FILE* f, uint32_t v) {
  uint8_t b[4] = {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
  std::fwrite(b, 1, 4, f);
}
void Put16(std::FILE* f, uint16_t v) {
  uint8_t b[2] = {uint8_t(v), uint8_t(v >> 8)};
  std::fwrite(b, 1, 2, f);
}

// The 44-byte header of 16-bit stereo PCM at the output rate.
void WriteWaveHeader(std::FILE* f, uint32_t dataBytes) {
  std::fseek(f, 0, SEEK_SET);
  std::fwrite("RIFF", 1, 4, f);
  Put32(f, 36 + dataBytes);
  std::fwrite("WAVEfmt ", 1, 8, f);
  Put32(f, 16);
  Put16(f, 1);
  Put16(f, 2);
  Put32(f, kPlatformSoundOutputRate);
  Put32(f, kPlatformSoundOutputRate * 4);
  Put16(f, 4);
  Put16(f, 16);
  std::fwrite("data", 1, 4, f);
  Put32(f, dataBytes);
}

// A file that cannot be written is given up: the run goes on without it,
// says why once and ends with a non-zero status.
void GiveUpSoundFile(HeadlessOutput& out, int error) {
  if (out.file) std::fclose(out.file);
  out.file = nullptr;
  out.problem = "VARN_AUDIO_OUT=" + out.path + ": cannot be written (" + std::strerror(error) + ")";
}

void SayProblemOnce(HeadlessOutput& out) {
  if (out.problem.empty() || out.problemSaid) return;
  out.problemSaid = true;
  PlatformPrintLine(out.problem);
}

// Flushes what was written; a failed write (a full disk) gives the file up.
void CheckSoundFile(HeadlessOutput& out) {
  if (std::fflush(out.file) != 0 || std::ferror(out.file)) GiveUpSoundFile(out, errno);
}

// Opens the file VARN_AUDIO_OUT names when it names another than before (a
// run started in a child process names its own).
void FollowSoundFileSetting(HeadlessOutput& out) {
  const char* wanted = PlatformSetting("VARN_AUDIO_OUT");
  if (std::string(wanted ? wanted : "") == out.path) return;
  if (out.file) std::fclose(out.file);
  out.file = nullptr;
  out.dataBytes = 0;
  out.problem.clear();
  out.problemSaid = false;
  out.path = wanted ? wanted : "";
  if (out.path.empty()) return;
  out.file = std::fopen(out.path.c_str(), "wb");
  if (!out.file) {
    GiveUpSoundFile(out, errno);
    return;
  }
  WriteWaveHeader(out.file, 0);
  CheckSoundFile(out);
}

bool AnySoundPlaying() {
  SoundMixer& m = Mixer();
  std::lock_guard lock(m.mutex);
  for (auto& [handle, s] : m.sounds)
    for (auto& v : s->voices)
      if (v.active) return true;
  return false;
}

}  // namespace

// ALSA's library writes every failed step of looking for a sound card to
// standard error itself (eight lines on a machine without one) before SDL
// reports the failure to us; the program says it once in its own words. So
// the library's reporter is made silent before SDL loads it: SDL's later
// load finds the same library, which stays loaded for the run.
void SilentAlsaReport(const char*, int, const char*, int, const char*, ...) {}

void QuietAlsaLibrary() {
  void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);
  if (alsa == nullptr) return;  // SDL will not use ALSA either
  using Reporter = void (*)(const char*, int, const char*, int, const char*, ...);
  using SetReporter = int (*)(Reporter);
  if (auto set = reinterpret_cast<SetReporter>(::dlsym(alsa, "snd_lib_error_set_handler"))) set(&SilentAlsaReport);
}

// Why the audio device could not be opened ("" when it was, or not yet tried).
std::string& SoundOutputProblem() {
  static std::string& problem = *new std::string;
  return problem;
}

void EnsureSoundOutput() {
  static std::once_flag once;
  if (PlatformBackendName() != "sdl") return;
  std::call_once(once, [] {
    if (LoadSdl() == nullptr) {
      SoundOutputProblem() = std::string(kSdlLibraryName) + " could not be loaded";
      PlatformWriteLog("sound: no audio device: " + SoundOutputProblem() + "\n");
      return;
    }
    QuietAlsaLibrary();
    if (Sdl().SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      SoundOutputProblem() = Sdl().SDL_GetError();
      PlatformWriteLog("sound: no audio device: " + SoundOutputProblem() + "\n");
      return;
    }
    SDL_AudioSpec want{}, have{};
    want.freq = kPlatformSoundOutputRate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = DeviceCallback;
    SDL_AudioDeviceID device = Sdl().SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (device == 0) {
      SoundOutputProblem() = Sdl().SDL_GetError();
      PlatformWriteLog("sound: no audio device: " + SoundOutputProblem() + "\n");
      return;
    }
    Sdl().SDL_PauseAudioDevice(device, 0);
  });
}

std::string PlatformOpenSoundOutput() {
  EnsureSoundOutput();
  return PlatformBackendName() == "sdl" ? SoundOutputProblem() : std::string();
}

void PlatformSoundPullTo(int64_t nowUs) {
  HeadlessOutput& out = Output();
  std::lock_guard lock(out.mutex);
  FollowSoundFileSetting(out);
  SayProblemOnce(out);
  const int64_t due = nowUs * kPlatformSoundOutputRate / 1000000;
  int64_t count = due - out.framesMixed;
  if (count <= 0) return;
  out.framesMixed = due;
  // A clock that jumps far ahead (a test that moves it by hours) mixes at
  // most ten seconds.
  count = std::min<int64_t>(count, int64_t{10} * kPlatformSoundOutputRate);
  if (!out.file && !AnySoundPlaying()) return;
  std::vector<int16_t> block;
  while (count > 0) {
    const int32_t n = static_cast<int32_t>(std::min<int64_t>(count, 4096));
    block.resize(static_cast<size_t>(n) * 2);
    PlatformMixSoundInt16(block.data(), n);
    if (out.file) {
      std::fseek(out.file, 0, SEEK_END);
      for (int16_t s : block) {
        uint8_t b[2] = {uint8_t(s), uint8_t(uint16_t(s) >> 8)};
        std::fwrite(b, 1, 2, out.file);
      }
      out.dataBytes += static_cast<uint32_t>(n) * 4;
    }
    count -= n;
  }
  if (out.file) {
    WriteWaveHeader(out.file, out.dataBytes);
    CheckSoundFile(out);
    SayProblemOnce(out);
  }
}

std::string PlatformStartSoundFile() {
  if (PlatformBackendName() != "headless") return std::string();
  HeadlessOutput& out = Output();
  std::lock_guard lock(out.mutex);
  FollowSoundFileSetting(out);
  out.problemSaid = !out.problem.empty();  // by the caller
  return out.problem;
}

std::string PlatformSoundFileProblem() {
  HeadlessOutput& out = Output();
  std::lock_guard lock(out.mutex);
  return out.problem;
}
