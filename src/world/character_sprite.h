// The drawing record of one map character: it loads the character's graphic
// into cells through the graphic cache, picks the cell for its direction and
// animation pattern, places it by the character's screen position with the
// map's shake and zoom, and draws it with its opacity, blend kind, colour
// flash, shadow and overlay chips. Where a character stands on chips whose
// flags carry 0x40 on both feet, its lower half cell is drawn translucent.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Game_Character;

struct CharacterSprite {
  int32_t image = -1;  // graphic-cache entry, -1 none
  int32_t cell = 1;    // cell drawn, 1-based
  int32_t shadowCell = 1;
  int32_t shadowImage = -1;
  Game_Character* owner = nullptr;
  int32_t screenX = 0;  // centre x and bottom y this frame, game pixels
  int32_t screenY = 0;
  int32_t priority = 0;
  int32_t baseY = 0;
  int32_t drawOpacity = 255;
  int32_t drawBlend = 0;
  int32_t loadedTileGraphic = -1;
  int32_t halfWidth = 0;
  int32_t fullHeight = 0;
  int32_t shadowHalfWidth = 0;
  int32_t shadowHeight = 0;
  std::string loadedName;
  uint8_t loadFailed = 0;
  int32_t cellWidth = 0;
  int32_t cellHeight = 0;
  int32_t loadedLayout = 0;
  int32_t columns = 6;
  int32_t shadowColumns = 3;
  std::vector<int32_t> overlayImages;
  std::vector<std::string> overlayNames;
  std::vector<int32_t> overlayHalfWidths;
  std::vector<int32_t> overlayHeights;
  std::vector<int32_t> overlayWidths;
  std::vector<int32_t> overlayCellHeights;
  // Where the figure was last drawn, in game pixels (right and bottom
  // excluded), with the drawing pass it was drawn in and its place in that
  // pass (later is in front); pass 0 = never drawn.
  int32_t drawnLeft = 0;
  int32_t drawnTop = 0;
  int32_t drawnRight = 0;
  int32_t drawnBottom = 0;
  int32_t drawnPass = 0;
  int32_t drawnOrder = 0;

  CharacterSprite() = default;
  // Links the owner's sprite to this record and draws once.
  explicit CharacterSprite(Game_Character* character);

  // (Re)loads the images when the owner's graphic changed or all character
  // graphics were marked dirty; shadow and overlays follow their own changes.
  void LoadChip();
  // Draws the owner for this frame.
  void Draw();

 private:
  bool loadedOnce_ = false;
  void ChooseCell();
  void LoadShadow(bool justLoaded);
  void LoadOverlays();
  bool TranslucentFeet() const;
};

// Starts a new drawing pass of the map's characters: from here on only the
// sprites drawn in this pass count as shown. The scene calls it each time it
// draws the map.
void BeginCharacterDrawPass();
// The id of the map event whose sprite, as drawn in the latest pass, covers
// the game pixel (x, y): of several, the one drawn last (in front); -1 when
// none does.
int32_t MapEventDrawnAt(int32_t x, int32_t y);
