// The error reporter's screen: the box drawn over the game screen with the
// report's texts, and the wait for the player.
#pragma once

#include <string>

// Draws the box with the three texts over the current screen and shows it.
void DrawErrorBox(const std::string& text1, const std::string& text2, const std::string& text3);

// Waits until the player confirms (a new press of the confirm key or the
// left mouse button, or either held for eleven polls) or holds F11 or F12
// (the function keys then run once). False when the window was closed
// during the wait. Headless, the input script answers: the wait ends at the
// first poll at which nothing is held, since no further input can arrive
// before the next frame is shown.
bool WaitForErrorConfirm();
