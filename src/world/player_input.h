// What the player's input step reads of the keys: the direction pressed
// (eight-way and four-way, numeric-pad digits, 0 none), whether the action
// key went down this frame, and the key-input permissions of the player.
#pragma once

#include <cstdint>

struct PlayerKeys {
  int32_t eightWay = 0;
  int32_t fourWay = 0;
  uint8_t actionPressed = 0;
  uint8_t allowAction = 1;
  uint8_t allowDown = 1;
  uint8_t allowLeft = 1;
  uint8_t allowRight = 1;
  uint8_t allowUp = 1;
};

PlayerKeys ReadPlayerKeys();
