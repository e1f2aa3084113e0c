// Steps of the frame loop, the frame update, the place transfer and the
// error screen that belong to subsystems built later (windows,
// pictures, far view, map drawing, download, function keys, title
// bar, debug window, character drawing). Each is a function that does
// nothing yet but tell the frame-step observer that it ran; the subsystem
// that builds the operation replaces the body (or removes the function and
// points its caller at the real one).
#pragma once

#include <cstdint>
#include <string>

// Told the name of every frame step as it runs (the steps of the frame
// update and of the frame loop, real or pending). Null = no observer.
using FrameStepObserver = void (*)(const char* step);
void SetFrameStepObserver(FrameStepObserver observer);
void NoteFrameStep(const char* step);

// The debug window.
void RefreshDebugWindow();

