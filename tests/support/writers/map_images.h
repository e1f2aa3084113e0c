// Map images drawn in code for the games of the tests and the demo: tileset
// images whose tiles tell by colour which tile and which quarter they are,
// autotile images whose half-cell pieces tell which piece they are,
// character sheets whose cells tell which cell they are, and panoramas whose
// pixels tell their position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/surface.h"

// Tile t, quarter q (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right):
// red t & 0xFF, green 16 + (t >> 8) * 16, blue 40 + q * 60.
uint32_t TileColour(int32_t tile, int32_t quarter);
PixelStore MakeTileSetImage(int32_t tileSize, int32_t tiles);
// Autotile `number`, piece p (half cells numbered row by row over the whole
// image): red 250, green p & 0xFF, blue number * 8.
uint32_t AutotilePieceColour(int32_t number, int32_t piece);
PixelStore MakeAutotileImage(int32_t tileSize, int32_t number, int32_t frames);
// Cell k (1-based, row by row) of a character sheet: red k * 5, green 200,
// blue 255 - k; each cell opaque except a transparent column at its left edge.
uint32_t CharacterCellColour(int32_t cell);
PixelStore MakeCharacterSheet(int32_t cellWidth, int32_t cellHeight, int32_t columns, int32_t rows);
// Pixel (x, y): red x & 0xFF, green y & 0xFF, blue 128 + (x >> 8) * 16 + (y >> 8).
PixelStore MakePanoramaImage(int32_t width, int32_t height);

// The tile size a game's setting byte 0 gives (16, 32, 40 or 48; else 32).
int32_t TileSizeOfSetting(int32_t setting);
