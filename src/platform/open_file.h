// Opening a file with the program the desktop associates with it
// (xdg-open). The headless back end only logs the request.
#pragma once

#include <string_view>

// Starts the associated program for the file without waiting for it; 0 when
// it was started (or logged), -1 when it could not be.
int PlatformOpenWithAssociatedProgram(std::string_view pathUtf8);
