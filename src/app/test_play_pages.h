// The test-play pages: full-screen lists over a still of the screen that
// stop the game until the author leaves them. F7 lists the shown pictures
// with their current parameters, F9 every variable with its name. Outside
// test play they do nothing.
#pragma once

#include <cstdint>

void ShowPictureDetailList();
// resetOffset 1 starts at the left; 0 keeps the horizontal offset (the
// list's own second pass on wide screens).
void ShowVariableLists(uint8_t resetOffset);

// The page the picture list was left on and the variable lists' offset
// (kept between calls), put back to 0 (tests).
void ResetTestPlayPages();
