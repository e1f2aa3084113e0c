// Input scripts for the headless back end whose frames count from a given
// frame (the back end counts frames shown since the process started).
#pragma once

#include <cstdint>
#include <string>

// `script` with every event's frame moved on by `base`.
std::string ShiftInputScript(const std::string& script, int32_t base);
