// Shared between the font files of the platform layer.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

struct FontFaceFile {
  std::string path;  // empty: no such face
  int index = 0;
  std::string family;
};

// The file of an installed face (Windows names mapped); empty path if none.
FontFaceFile ResolveFontFace(std::string_view face);
// The face used for characters the chosen face lacks (a Japanese face).
FontFaceFile FallbackFontFace();
