// The steps of one InputState::Update, in their files: the order, the pad
// and the keyboard table (input_state.cpp), the mouse (input_mouse.cpp),
// the directions, action keys, replay and key repeat (input_actions.cpp).
#pragma once

#include <cstdint>

#include "input/input_state.h"

// What one update takes from the window and the live Game_System.
struct InputSettings {
  bool active = false;
  bool hatDirections = true;
  bool stickDirections = true;
};

// Whether `now` went from clear to set since `last`, which then remembers
// `now`.
inline uint8_t Edge(uint8_t now, uint8_t& last) {
  const uint8_t pressed = now && !last ? 1 : 0;
  last = now;
  return pressed;
}

// The stick's angle (tenths of a degree, 0 right, 900 down, 1800 left, 2700
// up) and its distance from the centre, truncated.
struct StickReading {
  int32_t angle = 0;
  int32_t magnitude = 0;
};
StickReading ReadStick(int32_t x, int32_t y);

void ReadMouse(InputState& in, bool active);
void ReadDirections(InputState& in, const InputSettings& settings, const StickReading& stick);
void ReadActionKeys(InputState& in);
void RecordReplayFrame(const InputState& in);
void PlayReplayFrameInto(InputState& in);
void ResolveDirectionsAndRepeat(InputState& in);
