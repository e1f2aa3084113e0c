// Writes a small movie for the movie tests: `frames` frames at `fps`, frame
// k filled with the grey level MovieFrameLevel(k), MPEG-4 video in an AVI
// file (FFmpeg's own encoder and muxer).
#pragma once

#include <cstdint>
#include <string>

inline int32_t MovieFrameLevel(int32_t k) { return 20 + 40 * k; }

// False when the movie could not be written.
bool WriteTestMovie(const std::string& path, int32_t frames, int32_t fps, int32_t width, int32_t height);
