// A fresh game state for drawing text outside a running game: a 640 x 480
// screen, new run state, system and variables, basic data with 32-pixel
// cells, the fonts set up and a base font size of 22.
#pragma once

void InstallTextGame();
