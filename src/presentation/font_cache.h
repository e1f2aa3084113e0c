// Fonts of texts: the language's default face, the faces of the four font
// slots that the font code selects, and font handles made on demand and
// kept by slot, outline width, anti-alias mode and size. Also the icons
// that the icon codes show.
//
// Windows face names resolve through the platform's alias table; a face
// that resolves to an installed face counts as installed.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/owned_handle.h"

struct FontCache {
  static constexpr int32_t kSlots = 5;
  static constexpr int32_t kOutlineWidths = 10;
  static constexpr int32_t kAntiAliasModes = 2;
  // Clears happen after this many creations, so at most one more exists.
  static constexpr int32_t kCreationLimit = 100;

  // [slot][outline width][anti-alias mode] -> handle by font size; 0 = not
  // made. The lists own the fonts.
  std::array<std::array<std::array<OwnedHandleList, kAntiAliasModes>, kOutlineWidths>, kSlots> handleLists{};
  // Font types for the default anti-alias mode: without and with outline.
  std::array<int32_t, 2> fontTypes{34, 35};
  int32_t createdCount = 0;
  std::array<int32_t, 4> charSets{7, 7, 7, 7};
  // The anti-alias mode a text pass starts with (gDefaultAntiAlias).
  int32_t defaultAntiAlias = 1;
  std::string defaultFace;
  std::array<std::string, 4> faces;

  // Makes sure the handle for these values exists and gives it: afterwards
  // handleLists[slot][outline][mode used][size] holds it. mode 0 plain, 1
  // anti-aliased, anything else the default mode. slot 0..3, outline 0..9.
  int32_t Get(int32_t slot, int32_t size, int32_t thickness, int32_t outline, int32_t mode);
  // Deletes every font of the lists and empties them.
  void Clear();
};

extern FontCache gFontCache;
// Icon images by icon number (0 = none) and their sizes.
extern OwnedHandleList gIconHandles;
extern std::vector<int32_t> gIconWidths;
extern std::vector<int32_t> gIconHeights;
// 100, or 200 when the game asks for double-size fonts.
extern int32_t gTextScalePercent;
// The code page by which texts are stepped character by character.
extern int32_t gTextCodePage;

// The record and the icon lists as at program start (no lists sized).
void ClearFontCacheLists();
// Chooses the default face for the game's language, fills the slot faces
// from the basic data, clears the cache and sets the font types by the
// basic data's font mode.
void SetUpFonts();
// Sets or resets the face of slot 0..4 (4: the text-input fields' face) and
// records the request and whether its face was found.
void SetFontFace(int32_t slot, std::string face);
// Reloads the icons named by the icon list file, or found in BasicData.
void LoadIcons();
