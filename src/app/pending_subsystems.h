// Operations of start-up, the outer loop and shutdown that belong to
// subsystems not built yet (pictures, the graphic cache, screen masks, the
// debug window, the internet download, the graphics restore). Each does
// nothing yet; the subsystem that builds the operation replaces the body
// (or removes the function and points its caller at the real one). The
// frame loop's own pending steps are in app/frame_pending.h.
#pragma once

#include <cstdint>

// Program globals of those subsystems, built in ConstructProgramGlobals.
void ClearPictureLists();        // the picture image cache's lists and gPictures
void ResetScreenMask();          // gScreenMask: no steps, no mask screen

// Start-up.
void OpenDebugWindow();

// The outer loop.
void ClearScreenMasks();
void ClearPictures(uint8_t alsoImageCache);  // Game_Pictures::Clear of gPictures
// The picture image cache rebuilt after the display was lost (mode 0, the
// same handles) or switched (mode 1, new handles).
void ReloadPictureImages(int32_t mode);

// Shutdown.
void CloseDebugWindow();
