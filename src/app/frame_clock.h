// The frame clock: measures the frames per second (gGameSystem.programFps,
// which chooses the frame loop's timing method) and counts the play time of
// gGameSystem.
#pragma once

#include <cstdint>

#include "state/shell_values.h"  // gSecondStartMs

// Once per frame with true (counts the frame); the title bar calls it with
// false to keep the play time and the measured rate current between frames.
void TickFrameClock(bool countFrame);

// Forgets the clock's state: the next call starts the half and whole
// seconds afresh (tests).
void ResetFrameClock();
