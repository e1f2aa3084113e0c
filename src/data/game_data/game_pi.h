// Pi as the games' angle arithmetic has it: ten decimals, so that angles and
// what is derived from them (turns, trigonometry, picture rotation) round
// exactly as games expect.
#pragma once

inline constexpr double kGamePi = 3.1415926535;
