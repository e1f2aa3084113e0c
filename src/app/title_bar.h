// The window title while the game runs: the game's title with the key
// hints, or an information line with the frame rates (in test play a
// timing line for the author), and a warning for a few seconds after the
// window scale changed. The frame update calls UpdateTitleBar once per
// drawn frame.
#pragma once

#include <cstdint>
#include <string>

void UpdateTitleBar();

// The texts the title bar shows, from their values.
// The normal title: the game's title, its addition, the software-mode note
// and, with the cursor lock available, its state.
std::string NormalTitleText(const std::string& title, const std::string& addition, bool softwareMode,
                            bool lockAvailable, bool lockOn);
// The information line outside test play.
std::string InfoLineText(int32_t drawnRate, int32_t internalRate, int32_t frameSkip, bool lockAvailable, bool lockOn);
// The bar of the test-play timing line for an update time in microseconds.
std::string UpdateTimeText(int64_t updateUs);

// Puts the title bar's own state back as at program start (tests).
void ResetTitleBar();
