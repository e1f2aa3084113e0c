// Movies as images: a movie file opened as an image whose pixels are the
// movie's frames. The frame shown follows the platform clock while the
// movie plays; each query of its position or state brings the pixels up
// to date. Decoded with FFmpeg (any container and codec it reads: ".mp4",
// ".ogv", ".mpg", ".avi" ...). The movie's sound track plays in the mixer
// beside the pictures: from their position, at their speed, stopped while
// they are paused.
#pragma once

#include <cstdint>
#include <string_view>

// Opens the file (read through the data-file layer) as a movie image,
// paused at its first frame; -1 when it holds no decodable video.
int32_t PlatformLoadMovie(std::string_view pathUtf8);
// Plays from the current position; -1 when the image has no movie.
int32_t PlatformPlayMovie(int32_t image, int32_t unused1 = 1, int32_t unused2 = 0);
int32_t PlatformPauseMovie(int32_t image, int32_t unused = 0);
// Moves to `ms` (the frame at or before it is shown).
int32_t PlatformSeekMovie(int32_t image, int32_t ms);
// The position in ms; -1 without a movie.
int32_t PlatformTellMovie(int32_t image);
// 1 playing, 0 paused or ended, -1 without a movie.
int32_t PlatformGetMovieState(int32_t image);
// 1.0 = normal speed.
int32_t PlatformSetMovieSpeed(int32_t image, double speed);
// 0..10000, the sound track's amplitude.
int32_t PlatformSetMovieVolume(int32_t volume, int32_t image);
int32_t PlatformGetMovieTotalFrames(int32_t image);
// Microseconds per frame (0 without a movie or frames).
int64_t PlatformGetMovieFrameTime(int32_t image);
