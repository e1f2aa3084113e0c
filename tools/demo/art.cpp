/*
 * Draws the demo game's pictures in code (tiles, water, character sheets, faces, icons, window
 * frame, cursors, title card and sky), each onto a Canvas whose image is returned. MakeTileSet
 * lays tiles out eight to a row, and DrawTile dispatches each tile number to its routine at that
 * cell. DemoTileFlags gives the matching passage flags for the same tile numbers. Scattered detail
 * such as grass blades, pebbles and stars is placed by Hash of fixed arguments instead of a random
 * generator. Characters come from DrawPerson, which turns a Look of packed colours and flags into
 * one posed figure.
 */
#include "demo/art.h"

#include <cmath>
#include <cstdlib>

#include "demo/canvas.h"

namespace {

// Alpha defaults to fully opaque.
Colour Rgb(uint8_t r, uint8_t g, uint8_t b, uint8_t a = 255) { return Colour{r, g, b, a}; }
// Unpacks only red, green and blue and always sets alpha to 255, so a pixel copied through it is
// drawn opaque.
Colour FromPacked(uint32_t p) {
  return Colour{static_cast<uint8_t>(PixelR(p)), static_cast<uint8_t>(PixelG(p)), static_cast<uint8_t>(PixelB(p)), 255};
}

const Colour kGrassGreen = Rgb(92, 168, 78);
const Colour kPathSand = Rgb(212, 184, 130);
const Colour kWood = Rgb(146, 96, 56);
// Black at alpha 70 of 255, used as the shadow under objects.
const Colour kShadow = Rgb(0, 0, 0, 70);

// Grass with a scatter of lighter and darker blades.
void Grass(Canvas& c, int32_t x, int32_t y, uint32_t seed) {
  c.Box(x, y, kTile, kTile, kGrassGreen);
  // Fourteen blades, each placed by one hash: its low bits modulo 31 give the x offset, bits from
  // 8 up modulo 30 the y offset, and bit 16 picks a darker or lighter blade.
  for (int32_t k = 0; k < 14; ++k) {
    const uint32_t h = Hash(static_cast<uint32_t>(k), seed, 7);
    const int32_t px = x + static_cast<int32_t>(h % 31), py = y + static_cast<int32_t>((h >> 8) % 30);
    c.Box(px, py, 1, 2, (h >> 16) & 1 ? kGrassGreen.Shade(-18) : kGrassGreen.Shade(16));
  }
}

void Tuft(Canvas& c, int32_t x, int32_t y) {
  const Colour dark = kGrassGreen.Shade(-30);
  // Five strokes two pixels apart, all ending on row y: for k = 0 the stroke starts at y-4 and is
  // 5 tall, for k = ±2 it starts at y-2 and is 3 tall.
  for (int32_t k = -2; k <= 2; ++k) c.Box(x + k * 2, y - 4 + std::abs(k), 1, 4 - std::abs(k) + 1, dark);
}

void PathTile(Canvas& c, int32_t x, int32_t y) {
  c.Box(x, y, kTile, kTile, kPathSand);
  // Six pebbles, each offset 3 plus a hash modulo 26 on each axis.
  for (int32_t k = 0; k < 6; ++k) {
    const uint32_t h = Hash(static_cast<uint32_t>(k), 3, 11);
    c.Ellipse(x + 3 + h % 26, y + 3 + (h >> 8) % 26, 1.6, 1.1, kPathSand.Shade(-35));
  }
}

void Cobbles(Canvas& c, int32_t x, int32_t y) {
  c.Box(x, y, kTile, kTile, Rgb(150, 142, 132));
  for (int32_t row = 0; row < 4; ++row) {
    // Odd rows shift by 5 so stones stagger. Column -1 fills the gap the shift leaves at the left,
    // and the x test below clips pixels that fall outside the tile.
    const int32_t shift = row % 2 == 0 ? 0 : 5;
    for (int32_t col = -1; col < 4; ++col) {
      const int32_t sx = x + col * 10 + shift, sy = y + row * 8;
      const uint32_t h = Hash(static_cast<uint32_t>(col + 2), static_cast<uint32_t>(row), 5);
      // Hash modulo 20 minus 10 gives each stone a shade from -10 to 9.
      const Colour stone = Rgb(186, 176, 162).Shade(static_cast<int32_t>(h % 20) - 10);
      // Each stone fills 8 by 6 pixels inside its 10 by 8 slot, leaving a one-pixel mortar edge,
      // with its top row lighter.
      for (int32_t j = 1; j < 7; ++j)
        for (int32_t i = 1; i < 9; ++i)
          if (sx + i >= x && sx + i < x + kTile) c.Plot(sx + i, sy + j, j == 1 ? stone.Shade(18) : stone);
    }
  }
}

// Same staggered scheme as Cobbles, with stones 16 wide, an odd-row shift of 8 and shades from -12
// to 11.
void StoneWall(Canvas& c, int32_t x, int32_t y) {
  c.Box(x, y, kTile, kTile, Rgb(96, 96, 108));
  for (int32_t row = 0; row < 4; ++row) {
    const int32_t shift = row % 2 == 0 ? 0 : 8;
    for (int32_t col = -1; col < 3; ++col) {
      const int32_t sx = x + col * 16 + shift, sy = y + row * 8;
      const Colour stone = Rgb(140, 140, 152).Shade(static_cast<int32_t>(Hash(col + 3, row, 9) % 24) - 12);
      for (int32_t j = 1; j < 7; ++j)
        for (int32_t i = 1; i < 15; ++i)
          if (sx + i >= x && sx + i < x + kTile) c.Plot(sx + i, sy + j, j == 1 ? stone.Shade(25) : stone);
    }
  }
}

// Drawn over grass: two rails, two posts at x 4 and 22, and a shadow strip along row 29.
void Fence(Canvas& c, int32_t x, int32_t y) {
  Grass(c, x, y, 4);
  c.Box(x, y + 12, kTile, 4, kWood);
  c.Box(x, y + 22, kTile, 4, kWood);
  c.Box(x, y + 12, kTile, 1, kWood.Shade(30));
  for (int32_t post : {4, 22}) {
    c.Box(x + post, y + 6, 6, 24, kWood.Shade(-12));
    c.Box(x + post, y + 6, 6, 2, kWood.Shade(25));
  }
  c.Box(x, y + 29, kTile, 2, kShadow);
}

void Sign(Canvas& c, int32_t x, int32_t y) {
  Grass(c, x, y, 8);
  c.Ellipse(x + 16, y + 29, 7, 2, kShadow);
  c.Box(x + 14, y + 14, 4, 16, kWood.Shade(-20));
  c.RoundBox(x + 3, y + 3, 26, 14, kWood.Shade(20));
  c.Frame(x + 3, y + 3, 26, 14, kWood.Shade(-40));
  // Three text lines on the board, the middle one 6 pixels longer: widths 12, 18, 12.
  for (int32_t line = 0; line < 3; ++line) c.Box(x + 7, y + 6 + line * 3, 12 + (line % 2) * 6, 1, kWood.Shade(-60));
}

void Roof(Canvas& c, int32_t x, int32_t y) {
  const Colour tile = Rgb(176, 74, 58);
  c.Box(x, y, kTile, kTile, tile);
  // Each 8-row course has a dark bottom line, vertical joints every 8 pixels shifted by 4 on odd
  // courses, and a light top line.
  for (int32_t row = 0; row < 4; ++row) {
    c.Box(x, y + row * 8 + 7, kTile, 1, tile.Shade(-50));
    const int32_t shift = row % 2 == 0 ? 0 : 4;
    for (int32_t k = 0; k < 4; ++k) c.Box(x + shift + k * 8, y + row * 8, 1, 7, tile.Shade(-30));
    c.Box(x, y + row * 8, kTile, 1, tile.Shade(25));
  }
}

// A full roof is drawn first, then its lower rows are covered by the edge board (rows 22 to 27)
// and a dark band from row 28.
void RoofEdge(Canvas& c, int32_t x, int32_t y) {
  Roof(c, x, y);
  c.Box(x, y + 22, kTile, 6, Rgb(120, 50, 40));
  c.Box(x, y + 22, kTile, 1, Rgb(200, 110, 90));
  c.Box(x, y + 28, kTile, 4, Rgb(70, 50, 40));
}

void HouseWall(Canvas& c, int32_t x, int32_t y) {
  c.Box(x, y, kTile, kTile, Rgb(234, 220, 186));
  c.Box(x, y, kTile, 3, Rgb(120, 80, 50));
  c.Box(x, y, 3, kTile, Rgb(120, 80, 50));
  c.Box(x, y + 27, kTile, 5, Rgb(150, 140, 130));
  c.Box(x, y + 3, kTile, 3, Rgb(0, 0, 0, 40));  // the eave's shadow
}

void HouseWindow(Canvas& c, int32_t x, int32_t y) {
  HouseWall(c, x, y);
  c.Box(x + 7, y + 8, 18, 15, Rgb(110, 70, 45));
  c.Gradient(x + 9, y + 10, 14, 11, Rgb(170, 210, 240), Rgb(110, 160, 210));
  c.Box(x + 15, y + 10, 2, 11, Rgb(110, 70, 45));
  c.Box(x + 9, y + 15, 14, 1, Rgb(110, 70, 45));
  c.Box(x + 10, y + 11, 3, 2, Rgb(240, 250, 255));
  c.Box(x + 6, y + 23, 20, 2, Rgb(90, 60, 40));
}

void Door(Canvas& c, int32_t x, int32_t y) {
  HouseWall(c, x, y);
  c.Box(x + 6, y + 5, 20, 27, Rgb(90, 55, 35));
  c.Box(x + 8, y + 7, 16, 25, kWood);
  for (int32_t k = 1; k < 4; ++k) c.Box(x + 8 + k * 4, y + 7, 1, 25, kWood.Shade(-30));
  c.Disc(x + 21, y + 20, 1.6, Rgb(240, 200, 80));
}

// A tree two cells tall: the top cell (drawn over characters) and the trunk
// cell (which blocks).
void Tree(Canvas& c, int32_t x, int32_t y, bool top) {
  // For the trunk cell, the tree's top edge lies one cell above y, so the trunk and shadow are
  // placed relative to the whole two-cell tree.
  const int32_t oy = top ? y : y - kTile;  // the tree's own top edge
  if (!top) {
    c.Ellipse(x + 16, oy + 58, 12, 4, kShadow);
    c.Box(x + 13, oy + 38, 7, 20, Rgb(110, 72, 44));
    c.Box(x + 13, oy + 38, 2, 20, Rgb(140, 96, 60));
  }
  const Colour leaf = Rgb(52, 128, 60);
  // Only the part of the canopy inside this cell is drawn.
  Canvas crown(kTile, 2 * kTile);
  // The canopy is drawn on its own canvas two cells tall, so a crown that crosses the cell
  // boundary is split exactly between the two cells.
  crown.Disc(16, 24, 15, leaf.Shade(-25));
  crown.Disc(16, 22, 14, leaf);
  crown.Disc(11, 17, 7, leaf.Shade(22));
  crown.Disc(20, 13, 5, leaf.Shade(35));
  crown.Disc(22, 28, 4, leaf.Shade(-10));
  // The top cell copies the crown's upper half and the trunk cell its lower half, over the trunk
  // already drawn.
  const int32_t from = top ? 0 : kTile;
  for (int32_t j = 0; j < kTile; ++j)
    for (int32_t i = 0; i < kTile; ++i) {
      const uint32_t p = crown.Image().At(i, from + j);
      // Fully transparent pixels are skipped so the trunk shows through; the rest are copied
      // opaque through FromPacked.
      if (PixelA(p) != 0) c.Plot(x + i, y + j, FromPacked(p));
    }
}

void Barrel(Canvas& c, int32_t x, int32_t y) {
  c.Ellipse(x + 16, y + 29, 10, 3, kShadow);
  c.RoundBox(x + 7, y + 6, 18, 23, Rgb(150, 100, 60));
  c.Box(x + 9, y + 6, 3, 23, Rgb(175, 122, 76));
  c.Box(x + 7, y + 10, 18, 2, Rgb(80, 80, 90));
  c.Box(x + 7, y + 23, 18, 2, Rgb(80, 80, 90));
  c.Ellipse(x + 16, y + 7, 9, 3, Rgb(120, 80, 50));
}

void Floor(Canvas& c, int32_t x, int32_t y) {
  const Colour plank = Rgb(186, 136, 86);
  c.Box(x, y, kTile, kTile, plank);
  for (int32_t row = 0; row < 4; ++row) {
    c.Box(x, y + row * 8 + 7, kTile, 1, plank.Shade(-45));
    c.Box(x + (row % 2 == 0 ? 10 : 24), y + row * 8, 1, 7, plank.Shade(-35));
    c.Box(x, y + row * 8, kTile, 1, plank.Shade(14));
  }
}

void InnerWall(Canvas& c, int32_t x, int32_t y) {
  c.Box(x, y, kTile, kTile, Rgb(206, 178, 146));
  for (int32_t k = 0; k < 4; ++k) c.Box(x + 3 + k * 8, y, 2, 24, Rgb(190, 160, 128));
  c.Box(x, y + 24, kTile, 8, Rgb(120, 80, 50));
  c.Box(x, y + 24, kTile, 1, Rgb(160, 115, 75));
}

void Counter(Canvas& c, int32_t x, int32_t y) {
  Floor(c, x, y);
  c.Box(x, y + 4, kTile, 10, Rgb(170, 112, 64));
  c.Box(x, y + 4, kTile, 2, Rgb(205, 150, 95));
  c.Box(x, y + 14, kTile, 16, Rgb(120, 76, 44));
  for (int32_t k = 0; k < 2; ++k) c.Frame(x + 3 + k * 16, y + 17, 11, 10, Rgb(95, 58, 32));
  c.Box(x, y + 30, kTile, 2, kShadow);
}

void Shelf(Canvas& c, int32_t x, int32_t y) {
  InnerWall(c, x, y);
  c.Box(x + 2, y + 2, 28, 30, Rgb(110, 70, 40));
  const Colour spines[5] = {Rgb(180, 60, 60), Rgb(60, 110, 170), Rgb(70, 140, 80), Rgb(200, 170, 70),
                            Rgb(130, 80, 150)};
  for (int32_t shelf = 0; shelf < 3; ++shelf) {
    const int32_t sy = y + 4 + shelf * 9;
    for (int32_t b = 0; b < 6; ++b) {
      const int32_t h = 6 + static_cast<int32_t>(Hash(b, shelf, 2) % 2);
      c.Box(x + 4 + b * 4, sy + 7 - h, 3, h, spines[(b + shelf * 2) % 5]);
    }
    c.Box(x + 2, sy + 7, 28, 2, Rgb(80, 50, 28));
  }
}

void Rug(Canvas& c, int32_t x, int32_t y) {
  c.Box(x, y, kTile, kTile, Rgb(160, 50, 50));
  c.Frame(x + 2, y + 2, 28, 28, Rgb(230, 190, 90));
  c.Frame(x + 5, y + 5, 22, 22, Rgb(120, 30, 40));
  c.Ellipse(x + 16, y + 16, 5, 5, Rgb(230, 190, 90));
}

void Bed(Canvas& c, int32_t x, int32_t y) {
  c.Box(x + 3, y + 2, 26, 29, Rgb(110, 70, 40));
  c.Box(x + 5, y + 4, 22, 25, Rgb(240, 240, 235));
  c.RoundBox(x + 7, y + 5, 18, 7, Rgb(255, 255, 255));
  c.Box(x + 5, y + 14, 22, 15, Rgb(80, 120, 190));
  c.Box(x + 5, y + 14, 22, 2, Rgb(120, 160, 220));
}

void Table(Canvas& c, int32_t x, int32_t y) {
  c.Ellipse(x + 16, y + 28, 12, 3, kShadow);
  c.Box(x + 14, y + 16, 4, 12, Rgb(110, 70, 40));
  c.Ellipse(x + 16, y + 13, 14, 8, Rgb(120, 78, 44));
  c.Ellipse(x + 16, y + 12, 14, 7, Rgb(176, 120, 70));
}

void Book(Canvas& c, int32_t x, int32_t y) {
  c.Box(x + 6, y + 14, 20, 12, Rgb(120, 40, 40));
  c.Box(x + 7, y + 12, 9, 12, Rgb(250, 246, 232));
  c.Box(x + 16, y + 12, 9, 12, Rgb(240, 234, 216));
  for (int32_t k = 0; k < 4; ++k) {
    c.Box(x + 9, y + 14 + k * 2, 5, 1, Rgb(120, 120, 140));
    c.Box(x + 18, y + 14 + k * 2, 5, 1, Rgb(120, 120, 140));
  }
  c.Box(x + 22, y + 4, 1, 10, Rgb(70, 60, 60));  // the quill
  c.Ellipse(x + 24, y + 6, 2, 4, Rgb(240, 240, 250));
}

void Crystal(Canvas& c, int32_t x, int32_t y) {
  c.Ellipse(x + 16, y + 29, 8, 2, kShadow);
  c.Ellipse(x + 16, y + 16, 13, 13, Rgb(120, 200, 255, 60));
  for (int32_t j = 0; j < 24; ++j) {
    // Half-width grows as j*7/10 over the first ten rows (j 9 gives 6), then shrinks as
    // (24-j)*7/14 from 7 at j 10 to 0 at j 23, giving a point at each end; the left half is darker
    // than the right.
    const int32_t half = j < 10 ? j * 7 / 10 : (24 - j) * 7 / 14;
    c.Box(x + 16 - half, y + 4 + j, half, 1, Rgb(90, 170, 240));
    c.Box(x + 16, y + 4 + j, half, 1, Rgb(150, 215, 255));
  }
  c.Box(x + 13, y + 8, 2, 4, Rgb(240, 250, 255));
}

void Stool(Canvas& c, int32_t x, int32_t y) {
  c.Ellipse(x + 16, y + 27, 7, 2, kShadow);
  c.Box(x + 11, y + 16, 2, 11, Rgb(110, 70, 40));
  c.Box(x + 19, y + 16, 2, 11, Rgb(110, 70, 40));
  c.Ellipse(x + 16, y + 15, 8, 4, Rgb(176, 120, 70));
}

void Plant(Canvas& c, int32_t x, int32_t y) {
  c.Ellipse(x + 16, y + 29, 7, 2, kShadow);
  c.Box(x + 10, y + 19, 12, 10, Rgb(190, 100, 60));
  c.Box(x + 10, y + 19, 12, 2, Rgb(220, 130, 80));
  c.Disc(x + 16, y + 12, 8, Rgb(60, 140, 70));
  c.Disc(x + 12, y + 9, 4, Rgb(90, 170, 90));
  c.Disc(x + 20, y + 14, 4, Rgb(45, 115, 55));
}

// A tile number with no case draws nothing, leaving the cell as the canvas started. Tiles built on
// grass pass different seeds, so their blades fall in different places.
void DrawTile(Canvas& c, int32_t tile, int32_t x, int32_t y) {
  switch (tile) {
    case kGrass: Grass(c, x, y, 1); break;
    case kGrassTuft:
      Grass(c, x, y, 2);
      Tuft(c, x + 9, y + 14);
      Tuft(c, x + 22, y + 26);
      break;
    case kPath: PathTile(c, x, y); break;
    case kFlowers:
      Grass(c, x, y, 3);
      for (int32_t k = 0; k < 5; ++k) {
        const uint32_t h = Hash(k, 5, 3);
        const int32_t fx = x + 4 + static_cast<int32_t>(h % 24), fy = y + 4 + static_cast<int32_t>((h >> 8) % 24);
        const Colour petal = k % 2 ? Rgb(240, 120, 160) : Rgb(250, 250, 255);
        c.Disc(fx, fy, 2.2, petal);
        c.Plot(fx, fy, Rgb(250, 210, 60));
      }
      break;
    case kCobbles: Cobbles(c, x, y); break;
    case kStoneWall: StoneWall(c, x, y); break;
    case kFence: Fence(c, x, y); break;
    case kSign: Sign(c, x, y); break;
    case kRoof: Roof(c, x, y); break;
    case kRoofEdge: RoofEdge(c, x, y); break;
    case kHouseWall: HouseWall(c, x, y); break;
    case kHouseWindow: HouseWindow(c, x, y); break;
    case kDoor: Door(c, x, y); break;
    case kTreeTop: Tree(c, x, y, true); break;
    case kTreeTrunk: Tree(c, x, y, false); break;
    case kBarrel: Barrel(c, x, y); break;
    case kFloor: Floor(c, x, y); break;
    case kInnerWall: InnerWall(c, x, y); break;
    case kCounter: Counter(c, x, y); break;
    case kShelf: Shelf(c, x, y); break;
    case kRug: Rug(c, x, y); break;
    case kBed: Bed(c, x, y); break;
    case kTable: Table(c, x, y); break;
    case kBook: Book(c, x, y); break;
    case kCrystal: Crystal(c, x, y); break;
    case kDark: c.Box(x, y, kTile, kTile, Rgb(16, 12, 20)); break;
    case kStool: Stool(c, x, y); break;
    case kPlant: Plant(c, x, y); break;
    // The inner wall's dark skirting (rows 24 to 31) is painted over with wall colour and stripes,
    // and a 4-row band is added at the top.
    case kUpperWall:
      InnerWall(c, x, y);
      c.Box(x, y + 24, kTile, 8, Rgb(206, 178, 146));
      for (int32_t k = 0; k < 4; ++k) c.Box(x + 3 + k * 8, y + 24, 2, 8, Rgb(190, 160, 128));
      c.Box(x, y, kTile, 4, Rgb(150, 110, 70));
      break;
    default: break;
  }
}

// Direction of a sheet cell: (dx, dy) with dy 1 towards the viewer.
struct Facing {
  // dx is -1, 0 or 1 across; dy is -1 away from the viewer, 0 sideways or 1 towards the viewer.
  int32_t dx, dy;
};

// Draws one figure in the 32 by 48 cell whose top-left corner is (ox, oy), back to front: shadow,
// legs, arms, body, head, then hair. A side view has one arm and legs that swing apart; front and
// back views lift one foot by 2 pixels on the outer strides.
void DrawPerson(Canvas& c, int32_t ox, int32_t oy, const Look& look, Facing f, int32_t step) {
  const Colour skin = FromPacked(look.skin), hair = FromPacked(look.hair), coat = FromPacked(look.coat);
  const Colour trim = FromPacked(look.trim), legs = FromPacked(look.legs);
  const int32_t s = step - 1;              // -1, 0, 1: the stride
  const int32_t top = look.small ? 7 : 0;  // children stand lower
  const bool side = f.dy == 0;
  const bool back = f.dy < 0;
  c.Ellipse(ox + 16, oy + 45, 9, 3, kShadow);
  // Legs and feet.
  if (side) {
    c.Box(ox + 13 + s * 3, oy + 37, 5, 8, legs);
    c.Box(ox + 14 - s * 3, oy + 37, 5, 8, legs.Shade(-25));
    c.Box(ox + 13 + s * 3 + f.dx, oy + 43, 6, 3, Rgb(60, 40, 30));
  } else {
    // With s = 1 the left foot is lifted, with s = -1 the right one, and at s = 0 both stand.
    c.Box(ox + 10 + f.dx, oy + 37 - (s > 0 ? 2 : 0), 5, 8, legs);
    c.Box(ox + 17 + f.dx, oy + 37 - (s < 0 ? 2 : 0), 5, 8, legs);
    c.Box(ox + 10 + f.dx, oy + 43 - (s > 0 ? 2 : 0), 5, 3, Rgb(60, 40, 30));
    c.Box(ox + 17 + f.dx, oy + 43 - (s < 0 ? 2 : 0), 5, 3, Rgb(60, 40, 30));
  }
  // Body, arms and the coat's trim.
  const int32_t bodyX = side ? 10 : 8, bodyW = side ? 12 : 16;
  // A small figure shifts the upper body down 7 pixels, so the body's height 39-bodyTop shrinks
  // from 17 to 10.
  const int32_t bodyTop = 22 + top;
  if (!side) {
    // Front and back arms swing opposite ways by the stride.
    c.RoundBox(ox + 4, oy + bodyTop + 1 + s, 5, 12, coat.Shade(-30));
    c.RoundBox(ox + 23, oy + bodyTop + 1 - s, 5, 12, coat.Shade(-30));
    c.Disc(ox + 6.5, oy + bodyTop + 13.5 + s, 2.2, skin);
    c.Disc(ox + 25.5, oy + bodyTop + 13.5 - s, 2.2, skin);
  }
  c.RoundBox(ox + bodyX, oy + bodyTop, bodyW, 39 - bodyTop, coat);
  c.Box(ox + bodyX, oy + bodyTop + 10, bodyW, 2, trim);
  // The vertical trim line appears only in the front view.
  if (!back && !side) c.Box(ox + 15 + f.dx, oy + bodyTop, 2, 10, trim);
  if (side) {
    // The single side arm swings by 2*s pixels in the facing direction.
    c.RoundBox(ox + 14 - f.dx + s * 2 * f.dx, oy + bodyTop + 1, 5, 12, coat.Shade(-30));
    c.Disc(ox + 16.5 - f.dx + s * 2 * f.dx, oy + bodyTop + 13.5, 2.2, skin);
  }
  // Head and hair.
  const double hx = ox + 16 + f.dx * 1.5, hy = oy + 14 + top;
  // Long hair is drawn before the face disc, so it shows only behind and around the head.
  if (look.longHair && !side) c.RoundBox(ox + 7 + f.dx, oy + 10 + top, 18, 18, hair.Shade(-15));
  if (look.longHair && side) c.RoundBox(ox + 10 - f.dx * 4, oy + 10 + top, 12, 17, hair.Shade(-15));
  c.Disc(hx, hy, 9, skin);
  if (back) {
    // From behind, a hair disc slightly larger than the head covers the face completely.
    c.Disc(hx, hy - 0.5, 9.5, hair);
  } else {
    c.Ellipse(hx - f.dx * 1.5, hy - 4, 9.5, 6, hair);
    if (side) c.Ellipse(hx - f.dx * 5, hy - 1, 5, 7, hair);
    // Eyes, and a beard for the old man.
    if (side) {
      c.Box(static_cast<int32_t>(hx) + f.dx * 4, static_cast<int32_t>(hy), 2, 3, Rgb(40, 30, 40));
    } else {
      c.Box(static_cast<int32_t>(hx) - 4 + f.dx * 2, static_cast<int32_t>(hy), 2, 3, Rgb(40, 30, 40));
      c.Box(static_cast<int32_t>(hx) + 3 + f.dx * 2, static_cast<int32_t>(hy), 2, 3, Rgb(40, 30, 40));
      // Pink cheek marks below the eyes.
      c.Box(static_cast<int32_t>(hx) - 6 + f.dx * 2, static_cast<int32_t>(hy) + 4, 2, 1, Rgb(240, 150, 140));
      c.Box(static_cast<int32_t>(hx) + 5 + f.dx * 2, static_cast<int32_t>(hy) + 4, 2, 1, Rgb(240, 150, 140));
    }
    if (look.beard) c.Ellipse(hx + f.dx * 3, hy + 6, side ? 4 : 6, 4, Rgb(235, 235, 240));
  }
}

}  // namespace

// Blocking tiles get 0x0F, the counter adds 0x80, the tree top has only 0x10 without any blocking
// bits, and every other tile gets 0.
int32_t DemoTileFlags(int32_t tile) {
  constexpr int32_t kBlocks = 0x0F, kAbove = 0x10, kCounterFlag = 0x80;
  switch (tile) {
    case kStoneWall:
    case kFence:
    case kSign:
    case kRoof:
    case kRoofEdge:
    case kHouseWall:
    case kHouseWindow:
    case kTreeTrunk:
    case kBarrel:
    case kInnerWall:
    case kUpperWall:
    case kShelf:
    case kBed:
    case kTable:
    case kDark:
    case kPlant: return kBlocks;
    case kCounter: return kBlocks | kCounterFlag;
    case kTreeTop: return kAbove;
    default: return 0;
  }
}

PixelStore MakeTileSet() {
  // Eight cells per row, with the row count rounded up: 30 tiles, for instance, would give
  // (30+7)/8 = 4 rows.
  Canvas c(8 * kTile, ((kTileCount + 7) / 8) * kTile);
  // Tile t goes to column t%8, row t/8; tile 11 lands in column 3, row 1.
  for (int32_t t = 0; t < kTileCount; ++t) DrawTile(c, t, (t % 8) * kTile, (t / 8) * kTile);
  return c.Image();
}

PixelStore MakeWater() {
  // Corner patterns: 0 shore on both sides, 1 shore left and right, 2 shore
  // above and below, 3 shore only in the corners, 4 open water.
  Canvas c(3 * kTile, 5 * kTile);
  const Colour water = Rgb(58, 118, 206), deep = Rgb(46, 96, 180), shore = Rgb(224, 204, 150);
  for (int32_t frame = 0; frame < 3; ++frame) {
    for (int32_t pattern = 0; pattern < 5; ++pattern) {
      const int32_t x = frame * kTile, y = pattern * kTile;
      c.Gradient(x, y, kTile, kTile, water, deep);
      for (int32_t k = 0; k < 3; ++k)
        c.Box(x + (k * 11 + frame * 4) % (kTile - 6), y + 6 + k * 9, 6, 1, Rgb(170, 210, 245));
      const bool sides = pattern == 0 || pattern == 1, ends = pattern == 0 || pattern == 2;
      if (sides) {
        c.Box(x, y, 3, kTile, kGrassGreen);
        c.Box(x + 3, y, 3, kTile, shore);
        c.Box(x + kTile - 3, y, 3, kTile, kGrassGreen);
        c.Box(x + kTile - 6, y, 3, kTile, shore);
      }
      if (ends) {
        c.Box(x, y, kTile, 3, kGrassGreen);
        // When side strips exist, the end shore is inset by 3 on each side so it leaves the side
        // grass strips uncovered.
        c.Box(x + (sides ? 3 : 0), y + 3, kTile - (sides ? 6 : 0), 3, shore);
        c.Box(x, y + kTile - 3, kTile, 3, kGrassGreen);
        c.Box(x + (sides ? 3 : 0), y + kTile - 6, kTile - (sides ? 6 : 0), 3, shore);
      }
      // Pattern 3 gets only four 4 by 4 shore squares at the corners.
      if (pattern == 3) {
        for (int32_t cx : {0, kTile - 4})
          for (int32_t cy : {0, kTile - 4}) c.Box(x + cx, y + cy, 4, 4, shore);
      }
    }
  }
  return c.Image();
}

Look HeroLook() {
  return Look{Rgb(250, 214, 180).Packed(), Rgb(120, 72, 36).Packed(), Rgb(52, 96, 196).Packed(),
              Rgb(240, 200, 80).Packed(), Rgb(60, 60, 80).Packed()};
}
// The other looks differ in colours and at most one flag each: longHair, beard or small.
Look MiraLook() {
  Look l{Rgb(248, 216, 190).Packed(), Rgb(200, 90, 50).Packed(), Rgb(196, 64, 84).Packed(), Rgb(250, 240, 230).Packed(),
         Rgb(120, 60, 60).Packed()};
  l.longHair = true;
  return l;
}
Look TomLook() {
  Look l{Rgb(236, 198, 166).Packed(), Rgb(220, 220, 226).Packed(), Rgb(70, 130, 80).Packed(),
         Rgb(140, 100, 60).Packed(), Rgb(90, 70, 50).Packed()};
  l.beard = true;
  return l;
}
Look PipLook() {
  Look l{Rgb(250, 220, 190).Packed(), Rgb(60, 40, 30).Packed(), Rgb(240, 190, 50).Packed(), Rgb(200, 90, 40).Packed(),
         Rgb(70, 90, 150).Packed()};
  l.small = true;
  return l;
}
Look AdaLook() {
  Look l{Rgb(210, 160, 120).Packed(), Rgb(40, 30, 40).Packed(), Rgb(120, 80, 150).Packed(), Rgb(250, 250, 250).Packed(),
         Rgb(60, 50, 70).Packed()};
  l.longHair = true;
  return l;
}

// The sheet is six cells wide and four tall. The left three columns hold the straight facings and
// the right three the diagonal ones, and the three columns of each half are the stride steps 0 to
// 2.
PixelStore MakeCharacterSheet(const Look& look) {
  constexpr int32_t kW = 32, kH = 48;
  // Rows of the straight half: down, left, right, up; of the diagonal half:
  // down-left, down-right, up-left, up-right.
  const Facing straight[4] = {{0, 1}, {-1, 0}, {1, 0}, {0, -1}};
  const Facing diagonal[4] = {{-1, 1}, {1, 1}, {-1, -1}, {1, -1}};
  Canvas c(6 * kW, 4 * kH);
  for (int32_t row = 0; row < 4; ++row) {
    for (int32_t step = 0; step < 3; ++step) {
      DrawPerson(c, step * kW, row * kH, look, straight[row], step);
      DrawPerson(c, (3 + step) * kW, row * kH, look, diagonal[row], step);
    }
  }
  return c.Image();
}

// One 96-pixel square face per look, side by side. The shoulder ellipse centred at y 100 lies
// partly below the image.
PixelStore MakeFaces() {
  constexpr int32_t kSize = 96;
  const Look looks[kFaceCount] = {HeroLook(), MiraLook(), TomLook(), AdaLook()};
  const Colour backs[kFaceCount] = {Rgb(70, 100, 160), Rgb(160, 80, 100), Rgb(80, 130, 90), Rgb(110, 80, 140)};
  Canvas c(kFaceCount * kSize, kSize);
  for (int32_t k = 0; k < kFaceCount; ++k) {
    const int32_t x = k * kSize;
    const Look& l = looks[k];
    const Colour skin = FromPacked(l.skin), hair = FromPacked(l.hair), coat = FromPacked(l.coat);
    c.Gradient(x + 2, 2, kSize - 4, kSize - 4, backs[k].Shade(40), backs[k].Shade(-30));
    c.Frame(x + 1, 1, kSize - 2, kSize - 2, Rgb(230, 225, 240));
    c.Ellipse(x + 48, 100, 36, 22, coat);
    c.Box(x + 44, 74, 8, 10, FromPacked(l.trim));
    // Long hair is drawn before the neck and face, so it frames them from behind.
    if (l.longHair) c.Ellipse(x + 48, 56, 30, 34, hair.Shade(-15));
    c.Box(x + 40, 66, 16, 12, skin.Shade(-15));
    c.Ellipse(x + 48, 48, 24, 27, skin);
    c.Ellipse(x + 48, 30, 26, 14, hair);
    c.Ellipse(x + 30, 36, 7, 12, hair);
    c.Ellipse(x + 66, 36, 7, 12, hair);
    for (int32_t side : {-1, 1}) {
      const int32_t ex = x + 48 + side * 10;
      c.Ellipse(ex, 49, 4.5, 5.5, Rgb(255, 255, 255));
      c.Ellipse(ex + side * 0.5, 50, 2.6, 3.6, Rgb(50, 40, 60));
      c.Plot(ex - 1, 48, Rgb(255, 255, 255));
      c.Box(ex - 5, 41, 10, 2, hair.Shade(-30));
      c.Ellipse(ex + side * 4, 58, 4, 2, Rgb(240, 150, 150, 120));
    }
    if (l.beard) {
      c.Ellipse(x + 48, 66, 18, 12, Rgb(236, 236, 240));
      c.Box(x + 42, 62, 12, 2, Rgb(150, 90, 90));
    } else {
      // Smile curve: y = 66 - i*i/10, so i = 0 sits at 66 and i = ±5 at 64 (25/10 = 2), turning
      // the corners up.
      for (int32_t i = -5; i <= 5; ++i) c.Plot(x + 48 + i, 66 - (i * i) / 10, Rgb(150, 70, 70));
    }
  }
  return c.Image();
}

PixelStore MakeIcon(int32_t number) {
  Canvas c(24, 24);
  // 1 gives a coin, 2 a heart, and any other number a fish.
  switch (number) {
    case 1:  // a coin
      c.Disc(12, 12, 10, Rgb(180, 130, 30));
      c.Disc(12, 12, 8.5, Rgb(250, 200, 60));
      c.Box(11, 7, 2, 10, Rgb(200, 150, 40));
      c.Disc(9, 9, 2, Rgb(255, 240, 180));
      break;
    case 2:  // a heart
      c.Disc(8, 9, 5.5, Rgb(220, 50, 70));
      c.Disc(16, 9, 5.5, Rgb(220, 50, 70));
      // The heart's lower part narrows by 2 pixels per row, from 18 wide at y 11 to 2 wide at y
      // 19.
      for (int32_t j = 0; j < 10; ++j) c.Box(3 + j, 11 + j, 18 - 2 * j, 1, Rgb(220, 50, 70));
      c.Disc(7, 7, 1.8, Rgb(255, 200, 210));
      break;
    default:  // a fish
      c.Ellipse(11, 12, 8, 5, Rgb(90, 160, 220));
      // The tail is 6 pixels wide at its middle row and 4 at its ends (5 - 5/2 + 1).
      for (int32_t j = -5; j <= 5; ++j) c.Box(18, 12 + j, 5 - std::abs(j) / 2 + 1, 1, Rgb(70, 130, 200));
      c.Disc(7, 11, 1.5, Rgb(20, 30, 50));
      c.Box(9, 15, 6, 1, Rgb(200, 230, 250));
      break;
  }
  return c.Image();
}

PixelStore MakeWindowFrame() {
  constexpr int32_t kSize = 48;
  Canvas c(kSize, kSize);
  c.RoundBox(0, 0, kSize, kSize, Rgb(24, 32, 72, 200));
  c.Box(2, 2, kSize - 4, kSize - 4, Rgb(28, 40, 96, 210));
  // The rim: a light line with a dark one inside, corners rounded.
  c.Box(3, 1, kSize - 6, 2, Rgb(226, 232, 250));
  c.Box(3, kSize - 3, kSize - 6, 2, Rgb(226, 232, 250));
  c.Box(1, 3, 2, kSize - 6, Rgb(226, 232, 250));
  c.Box(kSize - 3, 3, 2, kSize - 6, Rgb(226, 232, 250));
  // The straight rim lines stop 3 pixels from each corner; one pixel at (2, 2) and its mirrors
  // joins them into a rounded corner.
  for (int32_t cx : {2, kSize - 3})
    for (int32_t cy : {2, kSize - 3}) c.Plot(cx, cy, Rgb(226, 232, 250));
  c.Box(4, 3, kSize - 8, 1, Rgb(10, 14, 40, 220));
  return c.Image();
}

PixelStore MakeNextCursor() {
  Canvas c(16, 4 * 16);
  // Frames stacked every 16 pixels; the arrow moves down by 0, 1, 2, then 1 pixel.
  const int32_t bob[4] = {0, 1, 2, 1};
  for (int32_t f = 0; f < 4; ++f) {
    // Six rows narrowing from 12 pixels to 2, the top row white.
    for (int32_t row = 0; row < 6; ++row)
      c.Box(2 + row, f * 16 + 4 + bob[f] + row, 12 - 2 * row, 1, row == 0 ? Rgb(255, 255, 255) : Rgb(250, 220, 110));
  }
  return c.Image();
}

PixelStore MakeChoiceCursor() {
  Canvas c(24, 2 * 24);
  for (int32_t f = 0; f < 2; ++f) {
    // The second frame's fill is more opaque, at alpha 100 instead of 70.
    c.RoundBox(0, f * 24, 24, 24, Rgb(200, 220, 255, static_cast<uint8_t>(f == 0 ? 70 : 100)));
    c.Frame(0, f * 24, 24, 24, Rgb(250, 230, 140, 230));
  }
  return c.Image();
}

PixelStore MakeTitleCard() {
  constexpr int32_t kW = 480, kH = 160;
  Canvas c(kW, kH);
  const Colour gold = Rgb(232, 196, 100), navy = Rgb(34, 52, 110);
  // Ribbon tails behind the banner.
  for (int32_t j = 0; j < 60; ++j) {
    // notch is 0 at j 30 and 15 at the first and last rows; it cuts the left tail from its outer
    // edge and shortens the right tail at its outer edge.
    const int32_t notch = std::abs(j - 30) / 2;
    c.Box(0 + notch, 70 + j, 40 - notch, 1, Rgb(140, 40, 50));
    c.Box(kW - 40, 70 + j, 40 - notch, 1, Rgb(140, 40, 50));
  }
  c.RoundBox(24, 8, kW - 48, kH - 16, gold.Shade(-60));
  c.RoundBox(26, 10, kW - 52, kH - 20, gold);
  c.Gradient(30, 14, kW - 60, kH - 28, navy.Shade(30), navy.Shade(-20));
  c.Frame(36, 20, kW - 72, kH - 40, gold.WithAlpha(160));
  // Diamonds at the ends of the inner line.
  for (int32_t side : {60, kW - 60})
    for (int32_t j = -6; j <= 6; ++j) c.Box(side - (6 - std::abs(j)), kH / 2 + j, 2 * (6 - std::abs(j)) + 1, 1, gold);
  // Stars.
  for (int32_t k = 0; k < 18; ++k) {
    const uint32_t h = Hash(k, 1, 21);
    // Stars are kept inside the inner frame: x from 44 to kW-45 and y from 26 to kH-27.
    c.Plot(44 + static_cast<int32_t>(h % (kW - 88)), 26 + static_cast<int32_t>((h >> 10) % (kH - 52)),
           Rgb(255, 250, 220, 180));
  }
  return c.Image();
}

PixelStore MakeSky() {
  // Only the top strip of the image is ever seen: the town leaves three rows
  // open above its wall, and the view follows the map's scroll at a quarter,
  // so at the top of the town the strip shows image rows 0 to 95 and further
  // down the town less of them. The hills stand in that strip, on the wall.
  // Every wave fits the width a whole number of times, so the view repeats
  // without a seam as it drifts.
  constexpr double kTurn = 2 * 3.14159265358979 / 640;
  Canvas c(640, 480);
  c.Gradient(0, 0, 640, 96, Rgb(110, 160, 232), Rgb(200, 224, 246));
  for (int32_t k = 0; k < 5; ++k) {
    // Five clouds 130 pixels apart, at heights cycling through 16, 25 and 34.
    const double cx = 60 + k * 130, cy = 16 + (k % 3) * 9;
    c.Ellipse(cx, cy, 30, 7, Rgb(250, 250, 255, 230));
    c.Ellipse(cx - 10, cy - 4, 14, 6, Rgb(255, 255, 255, 230));
    c.Ellipse(cx + 9, cy - 3, 11, 5, Rgb(255, 255, 255, 230));
  }
  for (int32_t x = 0; x < 640; ++x) {
    // The far hills' top lies between rows 38 and 62 and the near hills' top between 61 and 79,
    // both inside the 96-row strip; the near band is plotted second so it covers the far one.
    const double far = 50 + 8 * std::sin(3 * kTurn * x) + 4 * std::sin(7 * kTurn * x + 1);
    const double near = 70 + 9 * std::sin(2 * kTurn * x + 2);
    for (int32_t y = static_cast<int32_t>(far); y < 480; ++y) c.Plot(x, y, Rgb(120, 160, 150));
    for (int32_t y = static_cast<int32_t>(near); y < 480; ++y) c.Plot(x, y, Rgb(84, 140, 84));
  }
  return c.Image();
}
