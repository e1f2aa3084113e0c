// Operations of start-up, the outer loop and shutdown that belong to
// subsystems not built yet (pictures, the graphic cache, screen masks, the
// debug window, the internet download, the graphics restore). Each does
// nothing yet; the subsystem that builds the operation replaces the body
// (or removes the function and points its caller at the real one). The
// frame loop's own pending steps are in app/frame_pending.h.
#pragma once

#include <cstdint>

// Program globals of those subsystems, built in ConstructProgramGlobals.
void ResetScreenMask();          // gScreenMask: no steps, no mask screen

// Start-up.
void OpenDebugWindow();

// The outer loop.
void ClearScreenMasks();

// Shutdown.
void CloseDebugWindow();
