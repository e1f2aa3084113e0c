// Opening a file with the program the desktop associates with it
// (xdg-open). The headless back end only logs the request.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Starts the associated program for the file without waiting for it; 0 when
// it was started (or logged), -1 when it could not be.
int PlatformOpenWithAssociatedProgram(std::string_view pathUtf8);

// Starts a program (command[0], then its arguments) without waiting for it;
// 0 when it was started, -1 when not. Tests put a starter of their own in
// place to see the command instead (null puts the real one back).
int32_t PlatformStartProgram(const std::vector<std::string>& command);
using PlatformProgramStarter = int32_t (*)(const std::vector<std::string>& command);
void PlatformSetProgramStarter(PlatformProgramStarter starter);
