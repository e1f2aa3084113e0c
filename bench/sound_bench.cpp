// Sound: mixing a device buffer, decoding Vorbis, rendering MIDI.
#include <benchmark/benchmark.h>

#include <vector>

#include "app/program_globals.h"
#include "platform/platform.h"
#include "platform/sound/sound_decoder.h"
#include "sound/midi_library.h"
#include "support/writers/sound_files.h"

namespace {

// "xRealTime": seconds of sound made per second of work.
void CountRealTime(benchmark::State& state, double audioSecondsPerIteration) {
  // With kIsRate the total is divided by the measured time. For example, 10 seconds decoded per
  // iteration over 50 iterations in 0.5 s gives 1,000.
  state.counters["xRealTime"] = benchmark::Counter(audioSecondsPerIteration * static_cast<double>(state.iterations()),
                                                   benchmark::Counter::kIsRate);
}

// Two looping Vorbis streams and sixteen wave effects play at once, so each timed call mixes
// eighteen sources into one device buffer.
void BM_MixTwoVorbisStreamsAndSixteenEffects(benchmark::State& state) {
  PlatformDeleteAllSounds(0);
  const std::vector<uint8_t> music = VorbisFile(ToneSamples(44100 * 4, 44100, 330.0, 0.3), 44100);
  const std::vector<uint8_t> effect = WaveFile16(ToneSamples(44100, 44100, 880.0, 0.1), 44100);
  PlatformSetSoundCreateType(2);
  for (int i = 0; i < 2; ++i) {
    int32_t h = PlatformLoadSoundFromMemory(music.data(), static_cast<int64_t>(music.size()), 3, -1);
    PlatformSetSoundVolume(200, h);
    PlatformPlaySound(h, 3, 1);
  }
  // Set back to 0 so that the effects do not take the music's create type.
  PlatformSetSoundCreateType(0);
  for (int i = 0; i < 16; ++i) {
    int32_t h = PlatformLoadSoundFromMemory(effect.data(), static_cast<int64_t>(effect.size()), 1, -1);
    // The rates run from 44,100 up to 59,100 Hz for i = 15.
    PlatformSetSoundFrequency(44100 + i * 1000, h);  // resampled, as tempo changes make them
    PlatformPlaySound(h, 3, 1);
  }
  // 1,024 frames of two interleaved channels.
  std::vector<int16_t> out(1024 * 2);
  for (auto _ : state) {
    PlatformMixSoundInt16(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
  PlatformDeleteAllSounds(0);
}
BENCHMARK(BM_MixTwoVorbisStreamsAndSixteenEffects)->Unit(benchmark::kMicrosecond);

void BM_VorbisDecode(benchmark::State& state) {
  // The 10-second file is encoded once, outside the timing, and shared with every decoder opened
  // below.
  const auto bytes =
      std::make_shared<const std::vector<uint8_t>>(VorbisFile(ToneSamples(44100 * 10, 44100, 440.0, 0.4), 44100));
  std::vector<float> buffer(4096 * 2);
  for (auto _ : state) {
    std::string error;
    // A new decoder is opened on each iteration, so each pass decodes the whole file from the
    // start until Read returns 0.
    auto decoder = OpenSoundDecoder(bytes, &error);
    while (decoder->Read(buffer.data(), 4096) > 0) {
    }
  }
  CountRealTime(state, 10.0);
}
BENCHMARK(BM_VorbisDecode)->Unit(benchmark::kMillisecond);

void BM_MidiRender(benchmark::State& state) {
  gMidiLoaded = 1;
  LoadMidiLibrary();
  // Without a loaded library there is nothing to render, so the benchmark is skipped.
  if (!MidiLibraryLoaded()) {
    state.SkipWithError("no General MIDI SoundFont");
    return;
  }
  const std::vector<uint8_t> song = OneNoteMidiFile(60, 100, 480 * 1000);
  MidiAddSong(song.data(), static_cast<int32_t>(song.size()), 1);
  MidiPlay(1, 0, 0);
  MidiSetVolume(0);
  std::vector<float> out(1024 * 2);
  for (auto _ : state) {
    PlatformMixSound(out.data(), 1024);
    benchmark::DoNotOptimize(out.data());
  }
  // Each iteration makes 1,024 frames, which is 1,024 divided by the output rate in seconds of
  // sound.
  CountRealTime(state, 1024.0 / kPlatformSoundOutputRate);
  UnloadMidiLibrary();
  PlatformDeleteAllSounds(0);
}
BENCHMARK(BM_MidiRender)->Unit(benchmark::kMicrosecond);

}  // namespace
