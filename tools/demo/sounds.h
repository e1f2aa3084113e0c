// The demo's sounds, made in code as mono samples at 22050 Hz.
#pragma once

#include <vector>

constexpr int kSoundRate = 22050;

// Four bars of a pentatonic tune over a drone, 8 seconds; the BGM loops it
// whole.
std::vector<float> MakeTune();
// A short bell: two partials fading over a third of a second.
std::vector<float> MakeChime();
// A door: two soft wooden knocks.
std::vector<float> MakeDoor();
