// What the special queries of the string operation command need from
// subsystems that come later (sound). Each entry has a neutral
// placeholder until its owner installs the real operation; tests install
// their own. ResetStringQuerySeams puts the placeholders back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct StringQuerySeams {
  // The length in milliseconds of the sound file (a game path), loaded as
  // music; -1 when it cannot be loaded. Placeholder: -1.
  int32_t (*soundLengthMs)(const std::string& path);
};

extern StringQuerySeams gStringQuerySeams;

void ResetStringQuerySeams();
