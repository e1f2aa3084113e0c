// The frame-step observer: told the name of every step of the frame update
// and of the frame loop as it runs (tests follow the order of work with it).
#pragma once

// Null = no observer.
using FrameStepObserver = void (*)(const char* step);
void SetFrameStepObserver(FrameStepObserver observer);
void NoteFrameStep(const char* step);
