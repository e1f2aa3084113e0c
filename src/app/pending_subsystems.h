// Operations of start-up and shutdown that belong to subsystems not built
// yet (the debug window). Each does nothing yet; the subsystem that builds
// the operation replaces the body (or removes the function and points its
// caller at the real one). The frame loop's own pending steps are in
// app/frame_pending.h.
#pragma once

#include <cstdint>

// Start-up.
void OpenDebugWindow();

// Shutdown.
void CloseDebugWindow();
