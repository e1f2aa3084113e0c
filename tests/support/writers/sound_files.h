// Sound files made in code for the tests: WAV by hand, Ogg Vorbis through
// libvorbisenc, Ogg Opus through libopus with a small Ogg writer, MP3
// through libsndfile's MPEG writer. Samples are mono floats in -1..1.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A tone of `frames` samples: a sine of `hz` at `amplitude`.
std::vector<float> ToneSamples(int32_t frames, int32_t rate, double hz, double amplitude = 0.5);
// A ramp that never repeats a value: sample i = (i mod 20000) / 20000 - 0.5,
// so the position of any stretch can be recognised.
std::vector<float> RampSamples(int32_t frames);

std::vector<uint8_t> WaveFile16(const std::vector<float>& mono, int32_t rate);
std::vector<uint8_t> VorbisFile(const std::vector<float>& mono, int32_t rate,
                                const std::vector<std::string>& comments = {});
std::vector<uint8_t> OpusFile(const std::vector<float>& mono, const std::vector<std::string>& comments = {});
std::vector<uint8_t> Mp3File(const std::vector<float>& mono, int32_t rate);
// A standard MIDI file (format 0) with one note: key, velocity, length in
// ticks at 480 ticks a quarter and 120 beats a minute.
std::vector<uint8_t> OneNoteMidiFile(int32_t key = 60, int32_t velocity = 100, int32_t ticks = 960);
