// The player's settings from the environment, as the README lists them
// (VARN_BACKEND, VARN_FRAMES, VARN_LOG, VARN_SOUNDFONT, VARN_INPUT_SCRIPT;
// VARN_AUDIO_OUT is the headless back end's, platform/backends/desktop.h). They are
// checked once, before anything is read or written: a value a setting cannot
// take ends the start with one line that names the variable and its value,
// instead of being ignored or guessed at.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

// The run's frame limit from a VARN_FRAMES value: 0 (none) for null (not
// given), N for a whole number N from 1 up (numbers past the 32-bit range
// count as the largest), nullopt for anything else.
std::optional<int32_t> ParseFrameLimit(const char* value);

// The line that says which setting cannot take its value and why
// ("VARN_FRAMES=abc: not a number of frames (a whole number from 1)"), for
// the first such setting in the README's order; "" when each can.
std::string EnvironmentProblem();
