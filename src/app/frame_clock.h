// The frame clock: measures the frames per second (gMeasuredFps, which
// chooses the frame loop's timing method) and counts the play time of
// gGameSystem.
#pragma once

#include <cstdint>

// Platform milliseconds at which the running whole second of the play
// clock began; every TickFrameClock writes it.
extern int32_t gSecondStartMs;

// Once per frame with true (counts the frame); the title bar calls it with
// false to keep the play time and gMeasuredFps current between frames.
void TickFrameClock(bool countFrame);

// Forgets the clock's state: the next call starts the half and whole
// seconds afresh (tests).
void ResetFrameClock();

// Points the system-variable reader's play clock at gSecondStartMs and its
// interpreter chain (system string 55) at InterpreterChainText; start-up
// calls it.
void InstallFrameSeams();
