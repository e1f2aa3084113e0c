// What the special queries of the string operation command need from
// subsystems that come later (pictures). Each entry has a neutral
// placeholder until its owner installs the real operation; tests install
// their own. ResetStringQuerySeams puts the placeholders back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

struct StringQuerySeams {
  // The name of picture `number`: a string picture's text, else its file
  // name; nullopt when no picture has that number. Placeholder: nullopt.
  std::optional<std::string> (*pictureName)(int32_t number);
};

extern StringQuerySeams gStringQuerySeams;

void ResetStringQuerySeams();
