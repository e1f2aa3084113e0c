/*
 * Three generators fill float vectors with closed-form waveforms sampled at kSoundRate, with no
 * shared state: a melody over a drone, a two-partial bell and two decaying knocks.
 */
#include "demo/sounds.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

std::vector<float> MakeTune() {
  constexpr double kNotes[16] = {392.0, 440.0, 523.3, 587.3, 523.3, 440.0, 392.0, 329.6,
                                 392.0, 440.0, 523.3, 659.3, 587.3, 523.3, 440.0, 392.0};
  // Each note lasts half a second, or 11025 samples, so sixteen notes make 176400 samples, which
  // is 8 seconds.
  const int32_t noteFrames = kSoundRate / 2;
  std::vector<float> tune(static_cast<size_t>(noteFrames) * 16);
  for (size_t i = 0; i < tune.size(); ++i) {
    const double t = static_cast<double>(i) / kSoundRate;
    const int32_t note = static_cast<int32_t>(i / static_cast<size_t>(noteFrames));
    const double inNote = static_cast<double>(i % static_cast<size_t>(noteFrames)) / kSoundRate;
    // The attack rises linearly to full level in 1/200 s (about 110 samples), and then exp(-3t)
    // falls to about 0.22 by the end of the note.
    const double envelope = std::exp(-3.0 * inNote) * std::min(1.0, inNote * 200.0);
    const double melody = std::sin(2 * M_PI * kNotes[note] * t) * envelope;
    const double drone = std::sin(2 * M_PI * 98.0 * t) * 0.15;
    // The peak stays at or below 0.35 + 0.15 = 0.5.
    tune[i] = static_cast<float>(0.35 * melody + drone);
  }
  return tune;
}

std::vector<float> MakeChime() {
  // The chime lasts 7350 samples, a third of a second.
  std::vector<float> chime(static_cast<size_t>(kSoundRate / 3));
  for (size_t i = 0; i < chime.size(); ++i) {
    const double t = static_cast<double>(i) / kSoundRate;
    chime[i] = static_cast<float>(0.4 * std::exp(-9.0 * t) *
                                  (std::sin(2 * M_PI * 1318.5 * t) + 0.5 * std::sin(2 * M_PI * 1975.5 * t)));
  }
  return chime;
}

std::vector<float> MakeDoor() {
  // The door sound lasts 8820 samples; the second knock starts at 0.16 s, which is sample 3528.
  std::vector<float> door(static_cast<size_t>(kSoundRate * 4 / 10));
  for (size_t i = 0; i < door.size(); ++i) {
    const double t = static_cast<double>(i) / kSoundRate;
    double sample = 0;
    for (double start : {0.0, 0.16}) {
      if (t < start) continue;
      const double u = t - start;
      sample += std::exp(-40.0 * u) * (std::sin(2 * M_PI * 180.0 * u) + 0.4 * std::sin(2 * M_PI * 410.0 * u));
    }
    door[i] = static_cast<float>(0.5 * sample);
  }
  return door;
}
