// Showing one picture number or a whole range with the same settings: each
// number's record is found, or inserted at its sorted place, and shown.
#pragma once

#include <array>
#include <cstdint>
#include <string>

struct PictureShowArgs {
  int32_t divX = 1, divY = 1;
  int32_t x = 0, y = 0;
  std::array<int32_t, 8> corners{};  // the extended layout's four corners
  int32_t pattern = 1, opacity = 255, flags = 0, time = 0;
  int32_t zoomX = 100, zoomY = 100, angle = 0, anchor = 0;
  int32_t colour = 0x646464, delay = 0;
  uint8_t relative = 0;
};

// sized: source kinds 3 and 4 (shapes and window frames).
void ShowPictures(int32_t first, int32_t last, const std::string& source, const PictureShowArgs& args, bool sized);
void ShowPicturesExtended(int32_t first, int32_t last, const std::string& source, const PictureShowArgs& args);
void ShowStringPictures(int32_t first, int32_t last, const std::string& text, const PictureShowArgs& args);

// The per-frame step of the live list: every picture's step, then the
// erased pictures with nothing queued removed and unused images released.
void UpdatePictures();
