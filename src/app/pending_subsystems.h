// Operations of start-up, the outer loop and shutdown that belong to
// subsystems not built yet (pictures, the graphic cache, screen masks, the
// debug window, the internet download, the graphics restore). Each does
// nothing yet; the subsystem that builds the operation replaces the body
// (or removes the function and points its caller at the real one). The
// frame loop's own pending steps are in app/frame_pending.h.
#pragma once

#include <cstdint>

// Program globals of those subsystems, built in ConstructProgramGlobals.
void ClearGraphicCacheLists();   // gGraphicHandles, gGraphicIndex, gGraphicDivX / Y
void ClearPictureLists();        // the picture image cache's lists and gPictures
void ResetScreenMask();          // gScreenMask: no steps, no mask screen

// Start-up.
void OpenDebugWindow();
// Called after the graphics were lost and made again (never with the
// software renderer).
void RestoreGraphics();

// The outer loop.
void ClearScreenMasks();
void ClearPictures(uint8_t alsoImageCache);  // Game_Pictures::Clear of gPictures

// Shutdown.
void CloseDebugWindow();
