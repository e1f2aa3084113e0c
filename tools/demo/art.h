// The demo's images, all drawn in code: the tileset and the pond, the
// townsfolk's character sheets, their faces, text icons, the window frame,
// the title card and the far view.
#pragma once

#include <cstdint>

#include "platform/render/surface.h"

constexpr int32_t kTile = 32;

// Tiles of the base tileset image, 8 to a row (the map stores tile t as t,
// the tileset's chip tables index it as t + 32).
enum DemoTile : int32_t {
  kGrass,
  kGrassTuft,
  kPath,
  kFlowers,
  kCobbles,
  kStoneWall,
  kFence,
  kSign,
  kRoof,
  kRoofEdge,
  kHouseWall,
  kHouseWindow,
  kDoor,
  kTreeTop,
  kTreeTrunk,
  kBarrel,
  kFloor,
  kInnerWall,
  kCounter,
  kShelf,
  kRug,
  kBed,
  kTable,
  kBook,
  kCrystal,
  kDark,
  kStool,
  kPlant,
  kUpperWall,
  kTileCount
};

// What each tile does to characters: tileset chip flags.
int32_t DemoTileFlags(int32_t tile);

PixelStore MakeTileSet();
// The pond as an autotile: three animation frames side by side, the five
// corner patterns one under the other.
PixelStore MakeWater();

// A character sheet for eight directions: 6 columns (three steps straight,
// three diagonal) by 4 rows of 32 x 48 cells.
struct Look {
  uint32_t skin, hair, coat, trim, legs;
  bool beard = false;
  bool longHair = false;
  bool small = false;
};
PixelStore MakeCharacterSheet(const Look& look);
Look HeroLook();
Look MiraLook();
Look TomLook();
Look PipLook();
Look AdaLook();

// Faces, 96 x 96 each, in one row: 0 hero, 1 Mira, 2 Tom, 3 Ada.
constexpr int32_t kFaceCount = 4;
PixelStore MakeFaces();

// Text icons (24 x 24): 1 a coin, 2 a heart, 3 a fish.
PixelStore MakeIcon(int32_t number);

// The window frame: 3 x 3 cells of 16 pixels (a rounded navy panel with a
// light rim) for the message window picture and the choice window.
PixelStore MakeWindowFrame();
// The next-page cursor: 4 frames of a 16 x 16 bobbing arrow.
PixelStore MakeNextCursor();
// The choice cursor: 3 x 3 cells of 8 pixels, 2 frames.
PixelStore MakeChoiceCursor();

// The title card: a banner of 480 x 160 on which a string picture names
// the town.
PixelStore MakeTitleCard();
// The far view over the town: sky, clouds and hills, one screen in size;
// the hills stand low in its top strip, the part seen above the town wall.
PixelStore MakeSky();
