// The window images of a game, drawn in code: the message window's
// next-page cursor, the choice window's nine-part frame and its cursor, and
// the System Database types that name them (type 10) and colour the text
// (type 12).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/surface.h"
#include "support/writers/database_writer.h"

// A vertical strip of `frames` frames of a 16 x 16 down arrow whose shade
// changes from frame to frame.
PixelStore MakeNextCursorImage(int32_t frames);
// A 3 x 3 grid of 8 x 8 cells: a blue panel with a light border, each cell
// its own shade, so that a misplaced cell shows.
PixelStore MakeWindowFrameImage();
// 3 columns x 3 x `frames` rows of 8 x 8 cells: a white box with a yellow
// rim, brighter in later frames.
PixelStore MakeChoiceCursorImage(int32_t frames);

// File names the game uses for them (inside the data folder).
inline constexpr const char* kNextCursorFile = "SystemFile/next_cursor.png";
inline constexpr const char* kWindowFrameFile = "SystemFile/window.png";
inline constexpr const char* kChoiceCursorFile = "SystemFile/choice_cursor.png";

// System Database type 10 as games have it: item 0 the file name, item 1 the
// frame count; data 0 the next-page cursor, 1 the choice frame, 2 the choice
// cursor, naming the files above.
DbTestType MakeWindowImageType(int32_t cursorFrames, int32_t choiceCursorFrames);
// System Database type 12: `rows` text colours, row 0 white, 1 red, 2 yellow,
// 10 to 12 the string-input colours (light grey, blue, yellow), the rest grey.
DbTestType MakeTextColourType(int32_t rows = 14);
