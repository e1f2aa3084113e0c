// Writes a small movie for the movie tests: `frames` frames at `fps`, frame
// k filled with the grey level MovieFrameLevel(k), MPEG-4 video in an AVI
// file (FFmpeg's own encoder and muxer). With `toneHz` it also carries a
// sound track as long as the pictures: a sine of that pitch, 16-bit mono
// PCM at kTestMovieSoundRate.
#pragma once

#include <cstdint>
#include <string>

inline int32_t MovieFrameLevel(int32_t k) { return 20 + 40 * k; }

// False when the movie could not be written.
constexpr int32_t kTestMovieSoundRate = 22050;
bool WriteTestMovie(const std::string& path, int32_t frames, int32_t fps, int32_t width, int32_t height,
                    double toneHz = 0.0);
