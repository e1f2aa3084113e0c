/*
 * Draws one map character per frame from its graphic. The graphic is a chip sheet, a single image
 * or one tile of the map's base tile image, and it is loaded into cache cells. Draw runs the steps
 * in a fixed order: LoadChip, which in turn calls LoadShadow and LoadOverlays, then ChooseCell,
 * then placement with shake and zoom, culling, shadow, and the figure with its overlays. Opacity,
 * blend and colour effects are applied to the figure. Each drawn sprite records its box, the
 * current pass and its order in that pass in file-level counters. MapEventDrawnAt then hit-tests
 * those boxes, and BeginCharacterDrawPass resets the counters before each map draw.
 */
#include "world/character_sprite.h"

#include <algorithm>
#include <cstdlib>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/database/database.h"
#include "data/error_report.h"
#include "data/game_data/game_basic_data.h"
#include "platform/render/graphics.h"
#include "presentation/graphic_cache.h"
#include "presentation/screen_mask.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "world/game_character.h"
#include "world/game_map.h"
#include "world/map_renderer.h"

namespace {

// Database type whose rows give shadow file names in column 0, indexed by shadow number.
constexpr int32_t kShadowType = 9;

// The character drawing passes: the current one and how many sprites it
// has drawn so far.
int32_t gCharacterDrawPass = 1;
// The pass starts at 1 and only grows, so a sprite still holding drawnPass 0 never matches it.
int32_t gCharacterDrawCount = 0;

// At least 1, so column counts built from it are never zero and never divide by zero.
int32_t PatternCount() { return std::max(1, gGameBasicData.PatternCount()); }
// When the flag is set, base opacity is capped at 254, which keeps such sprites off the opaque
// blend path in Draw.
int32_t SoftMode() { return gSoftModeFlag >= 1 ? 1 : 0; }

// Returns null for -1 and for any index outside the cache. Handle 0 of an entry is the whole
// image, and cells start at 1.
const std::vector<int32_t>* EntryOf(int32_t index) {
  if (index < 0 || static_cast<size_t>(index) >= gGraphicHandles.size()) return nullptr;
  return &gGraphicHandles[static_cast<size_t>(index)].handles();
}

// Zeroes w and h first, so a missing entry yields 0×0 and -1.
int32_t WholeSize(int32_t index, int32_t* w, int32_t* h) {
  *w = *h = 0;
  const auto* entry = EntryOf(index);
  return entry != nullptr ? PlatformGetImageSize((*entry)[0], w, h) : -1;
}

// Chip numbers past the table use its last flag word; negative chips and an empty table give 0.
int32_t ChipFlagsClamped(int32_t chip) {
  const auto& flags = gMap.ChipFlags();
  if (chip < 0 || flags.empty()) return 0;
  return flags[std::min(static_cast<size_t>(chip), flags.size() - 1)];
}

// One colour channel of a flash or blink word (red bits 16..23, green 8..15,
// blue 0..7).
int32_t Channel(int32_t word, int32_t channel) { return (word >> (16 - 8 * channel)) & 0xFF; }

}  // namespace

// Draws at once; Draw returns immediately when there is no owner or no map is loaded.
CharacterSprite::CharacterSprite(Game_Character* character) : owner(character) {
  if (owner != nullptr) owner->sprite = this;
  Draw();
}

void CharacterSprite::LoadChip() {
  if (owner == nullptr) return;
  Game_Character& c = *owner;
  const bool dirty = gGameRunState.characterGraphicsDirty != 0;
  // A reload happens when the tile graphic, name or layout differs from the cached one, or when
  // every character graphic was marked dirty.
  const bool same =
      !dirty && c.tileGraphic == loadedTileGraphic && c.graphicName == loadedName && c.chipLayout == loadedLayout;
  bool justLoaded = false;
  if (!same) {
    // The cached tile graphic and name are updated before loading. A failed load therefore sets
    // loadFailed and is not retried until the graphic changes or the dirty flag is set.
    justLoaded = true;
    loadFailed = 0;
    loadedTileGraphic = c.tileGraphic;
    loadedName = c.graphicName;
    const int32_t p = PatternCount();
    if (c.tileGraphic < 0) {
      loadedLayout = 0;
      columns = 2 * p;
      if (c.graphicName.empty()) {
        image = -1;
      } else {
        loadedLayout = c.chipLayout;
        // With 3 patterns, layout 0 gives 6 columns, layout 1 gives 8 and layout 2 gives 12.
        // Without eight-direction chips these halve to 3, 4 and 6.
        columns = loadedLayout == 1 ? 2 * p + 2 : loadedLayout == 2 ? 4 * p : 2 * p;
        if (c.eightDirectionChips == 0) columns = std::max(1, columns / 2);
        // Layout -1 is one whole image used as a single cell; its cell size is the image size.
        if (loadedLayout == -1) {
          columns = 1;
          if (LoadGraphic(1, 1, 0, c.graphicName) != 1) {
            loadFailed = 1;
            return;
          }
          image = GraphicEntryOf(c.graphicName);
          WholeSize(image, &cellWidth, &cellHeight);
        } else {
          if (LoadGraphic(columns, 4, 0, c.graphicName) != 1) {
            loadFailed = 1;
            return;
          }
          image = GraphicEntryOf(c.graphicName);
          int32_t w, h;
          WholeSize(image, &w, &h);
          // The sheet always has four rows. For example, 192×192 over 6 columns gives 32×48 cells.
          cellWidth = w / columns;
          cellHeight = h / 4;
        }
        halfWidth = cellWidth / 2;
        fullHeight = cellHeight;
      }
    } else {
      const int32_t t = gTileSize;
      // A tile graphic is cut from the map's base tile image into tile-sized cells, 8 per row.
      // Cells are 1-based, so tile 0 is cell 1.
      image = LoadGraphic(t, t, 1, gMap.baseTileImage) == 1 ? GraphicEntryOf(gMap.baseTileImage) : -1;
      cell = c.tileGraphic + 1;
      cellWidth = cellHeight = fullHeight = t;
      halfWidth = t / 2;
      columns = 8;
    }
  }
  // The cell size is copied to the character on every call, even when nothing was reloaded.
  c.cellWidth = cellWidth;
  c.cellHeight = cellHeight;
  LoadShadow(justLoaded);
  if (c.overlaysChanged != 0) LoadOverlays();
}

void CharacterSprite::LoadShadow(bool justLoaded) {
  Game_Character& c = *owner;
  // Tile graphics never have a shadow.
  if (loadedTileGraphic >= 0) {
    shadowImage = -1;
    c.loadedShadow = -1;
    return;
  }
  // The shadow number comes from the character's first byte, or 0 when it has none. It is reloaded
  // only after a fresh chip load or when the number changes.
  const int32_t s = c.characterBytes.empty() ? 0 : c.characterBytes[0];
  if (!justLoaded && s == c.loadedShadow) return;
  // The number is stored before the lookups, so a missing Database row or file is not retried
  // until the number changes.
  c.loadedShadow = static_cast<int16_t>(s);
  const int32_t p = PatternCount();
  shadowColumns = c.eightDirectionChips != 0 ? 2 * p : p;
  shadowImage = -1;
  // A shadow number without a row in the Database has no shadow file.
  if (s == 255 || !gGameBasicData.ShadowsOn() || s >= gSystemDatabase.GetDataCount(kShadowType)) return;
  const std::string name = gSystemDatabase.GetString(kShadowType, s, 0);
  if (name.empty() || LoadGraphic(shadowColumns, 4, 0, name) != 1) return;
  shadowImage = GraphicEntryOf(name);
  int32_t w, h;
  WholeSize(shadowImage, &w, &h);
  // For example, a 96 px wide sheet with 6 columns gives a half width of 8.
  shadowHalfWidth = w / std::max(shadowColumns, 1) / 2;
  shadowHeight = h / 4;
}

void CharacterSprite::LoadOverlays() {
  Game_Character& c = *owner;
  const size_t count = c.overlayGraphics.size();
  // Slots are updated one by one only when the slot count, layout and dirty state are unchanged
  // since the last load. Otherwise every array is reset to one entry per slot.
  const bool partial = overlayNames.size() == count && gGameRunState.characterGraphicsDirty == 0 && loadedOnce_ &&
                       loadedLayout == c.chipLayout;
  if (!partial) {
    overlayImages.assign(count, -1);
    overlayNames.assign(count, std::string(1, '\0'));  // differs from every name: all slots reload
    overlayHalfWidths.assign(count, 0);
    overlayHeights.assign(count, 0);
    overlayWidths.assign(count, 0);
    overlayCellHeights.assign(count, 0);
  }
  loadedOnce_ = true;
  for (size_t i = 0; i < count; ++i) {
    const std::string& name = c.overlayGraphics[i];
    // An unchanged name keeps its image. An empty name leaves the slot with no image.
    if (name == overlayNames[i]) continue;
    overlayNames[i] = name;
    overlayImages[i] = -1;
    if (name.empty()) continue;
    const bool whole = loadedLayout == -1;
    if (LoadGraphic(whole ? 1 : columns, whole ? 1 : 4, 0, name) != 1) {
      // On a chip-sheet overlay failure the method returns early without clearing overlaysChanged,
      // so the next LoadChip tries again. A failed whole-image overlay is simply skipped.
      if (!whole) {
        loadFailed = 1;
        return;
      }
      continue;
    }
    const int32_t entry = GraphicEntryOf(name);
    int32_t w, h;
    WholeSize(entry, &w, &h);
    const int32_t baseW = whole ? cellWidth : columns * cellWidth;
    const int32_t baseH = whole ? cellHeight : 4 * cellHeight;
    // The overlay must match the base sheet exactly: 6 columns of 32×48 cells need 192×192.
    if (w != baseW || h != baseH) {
      ReportError(
          1,
          FormatText(GetMessageText("重ねキャラチップのサイズがベースと異なります！ > 横%d 縦%d (ベース %d x %d)"),
                     {w, h, baseW, baseH}),
          "", "");
      // Both names are cleared, so the mismatched file is not loaded again.
      c.overlayGraphics[i].clear();
      overlayNames[i].clear();
      continue;
    }
    overlayImages[i] = entry;
    const int32_t cw = whole ? w : w / std::max(columns, 1);
    const int32_t ch = whole ? h : h / 4;
    overlayHalfWidths[i] = cw / 2;
    overlayHeights[i] = ch;
    overlayWidths[i] = cw;
    overlayCellHeights[i] = ch;
  }
  // Cleared only after the whole loop has run.
  c.overlaysChanged = 0;
}

void CharacterSprite::ChooseCell() {
  const Game_Character& o = *owner;
  // Tile graphics keep the cell set in LoadChip, and a whole image always uses cell 1.
  if (loadedTileGraphic != -1) return;
  if (loadedLayout < 0) {
    cell = 1;
    return;
  }
  const int32_t c = columns, p = o.pattern, d = o.direction;
  const int32_t patterns = PatternCount();
  // Animation also counts the two frames after movement stops, or any time alwaysAnimate is 1.
  const bool animating = o.moving != 0 || o.movingLastFrame != 0 || o.movingTwoFramesAgo != 0 || o.alwaysAnimate == 1;
  int32_t r = 0, diagonal = 0;
  bool isDiagonal = false;
  // Directions 2, 4, 6 and 8 select rows 0 to 3. With eight-direction chips, 1, 3, 7 and 9 select
  // rows 0 to 3 in the right half of the sheet. Any other direction stays on row 0.
  if (d == 2 || d == 4 || d == 6 || d == 8) {
    r = (d - 2) / 2;
  } else if (o.eightDirectionChips != 0 && (d == 1 || d == 3 || d == 7 || d == 9)) {
    r = d <= 3 ? (d - 1) / 2 : (d - 3) / 2;
    diagonal = c / 2;
    isDiagonal = true;
  }
  switch (loadedLayout) {
    // Example: layout 0, 6 columns, direction 4 (row 1), pattern 2 gives cell 6 + 2 + 1 = 9.
    // Layout 1 uses cell 1 of the row when still and pattern + 2 when animating. Layout 2 adds the
    // walk offset.
    case 1: cell = r * c + (animating ? p + 2 : 1) + diagonal; break;
    case 2: {
      int32_t walk = 0;
      if (animating) walk = o.eightDirectionChips == 0 ? c / 2 : isDiagonal ? c / 4 : patterns;
      cell = r * c + p + 1 + walk + diagonal;
      break;
    }
    default: cell = r * c + p + 1 + diagonal; break;
  }
  shadowCell = r * shadowColumns + p + 1 + (isDiagonal ? shadowColumns / 2 : 0);
  const auto* entry = EntryOf(image);
  // A fixed cell overrides the computed one only when that cell exists in the loaded entry.
  if (o.fixedCell >= 1 && entry != nullptr && static_cast<size_t>(o.fixedCell) < entry->size()) cell = o.fixedCell;
}

bool CharacterSprite::TranslucentFeet() const {
  const Game_Character& o = *owner;
  // Scans the layers from 2 down to 0. The first layer where both chips, at (x, y+1) and (x+1,
  // y+1), carry the flag decides. On that layer the feet are translucent only when the character
  // is not jumping and its height is below 1.
  for (int32_t layer = 2; layer >= 0; --layer) {
    const int32_t left = gMap.TileChipAt(o.x, o.y + 1, static_cast<unsigned>(layer));
    const int32_t right = gMap.TileChipAt(o.x + 1, o.y + 1, static_cast<unsigned>(layer));
    if ((ChipFlagsClamped(left) & kChipFeetThrough) != 0 && (ChipFlagsClamped(right) & kChipFeetThrough) != 0)
      return o.jumpCounter == 0 && o.height < 1;
  }
  return false;
}

void CharacterSprite::Draw() {
  if (owner == nullptr || gMap.mapId == -1) return;
  LoadChip();
  Game_Character& o = *owner;
  o.sprite = this;
  if (loadFailed != 0) return;
  if (MaskScreenExists()) {
    // Mask modes 0 and 1 switch the platform mask off and on; any other mode leaves it as it is.
    if (o.maskMode == 0) PlatformSetMaskEnabled(0);
    if (o.maskMode == 1) PlatformSetMaskEnabled(1);
  }
  ChooseCell();
  screenX = o.ScreenX(true) + gMap.shakePixelX;
  screenY = o.ScreenY(true) + gMap.shakePixelY;
  baseY = o.ScreenBaseY() + gMap.shakePixelY;
  priority = o.drawOnTop != 0 ? 999 : 0;

  const int32_t opacity = std::min<int32_t>(255 - SoftMode(), o.opacity);
  const int32_t t0 = o.opacityShiftTarget, s0 = o.opacityShiftStart;
  // As remaining counts down to 0, the added term moves from the start value to the target. For
  // example, opacity 200 with start 0, target -100 and 10 frames gives 200 at 10 remaining and 100
  // at 0. The 64-bit products avoid overflow.
  drawOpacity = static_cast<int32_t>(std::clamp<int64_t>(
      int64_t{opacity} + t0 - int64_t{t0 - s0} * o.opacityShiftRemaining / std::max(o.opacityShiftFrames, 1), -1, 255));
  drawBlend = o.blendKind;
  // A sprite this transparent is not drawn and records no box, so MapEventDrawnAt skips it this
  // pass.
  if (drawOpacity <= 0) return;

  const bool feet = TranslucentFeet();
  // With translucent feet, the blend mode set here divides opacity by 3 (255 becomes 85). It is
  // used only for the feet strip.
  const int32_t q = feet ? 3 : 1;
  switch (drawBlend) {
    case 0:
      if (drawOpacity == 255 && !feet) {
        PlatformSetBlendMode(0, 255);
      } else {
        PlatformSetBlendMode(1, drawOpacity / q);
      }
      break;
    case 1: PlatformSetBlendMode(2, drawOpacity / q); break;
    case 2: PlatformSetBlendMode(3, drawOpacity / q); break;
    case 3: PlatformSetBlendMode(11, drawOpacity / q); break;
    default: break;
  }

  // A missing entry or an invalid cell stops here, before the box is recorded.
  const auto* entry = EntryOf(image);
  if (entry == nullptr || cell < 1 || static_cast<size_t>(cell) >= entry->size()) return;

  const int32_t t = gTileSize;
  const int32_t z = gMap.zoomCurrent;
  const int32_t zx = gMap.zoomCurrentX, zy = gMap.zoomCurrentY;
  // Zoom scales distances from the zoom centre. With zoom 200, centre 160 and x 200, the result is
  // 240.
  const int32_t x = screenX + (screenX - zx) * (z - 100) / 100;
  int32_t y = screenY + (screenY - zy) * (z - 100) / 100;
  int32_t base = baseY + (baseY - zy) * (z - 100) / 100;
  const auto scaled = [z](int32_t v) { return static_cast<int32_t>(int64_t{v} * z / 100); };
  const int32_t hw = scaled(halfWidth), fh = scaled(fullHeight);
  const int32_t cw = scaled(cellWidth), ch = scaled(cellHeight);
  const int32_t mag = std::max(gPixelScale, 1);
  const int32_t gameW = gScreenWidth / mag, gameH = gScreenHeight / mag;
  // Culls sprites more than one tile outside the game screen, with a margin of four tiles above
  // the top for the base line.
  if (x + cw < -t || x - cw > gameW + t || base < -4 * t || y - ch > gameH + t) return;
  // The draw option shifts the figure and shadow only after culling.
  y += gGameSystem.characterDrawOption;
  base += gGameSystem.characterDrawOption;

  if (shadowImage != -1 && gGameBasicData.ShadowsOn()) {
    if (const auto* shadow = EntryOf(shadowImage); shadow != nullptr && shadow->size() > 1) {
      const int32_t sc = std::clamp(shadowCell, 1, static_cast<int32_t>(shadow->size()) - 1);
      const int32_t hh = std::max(0, o.height);
      const int32_t sw = scaled(shadowHalfWidth), sh = scaled(shadowHeight);
      // The shadow narrows and flattens as height grows. With half width 8 and height 16, a = 4
      // and b = 2, so it spans 8 px instead of 16.
      const int32_t a = std::min(4 * sw / 5, hh / 4), b = std::min(sw / 2, hh / 8);
      PlatformDrawImageStretched((x - sw + a) * mag, (base - sh + b) * mag, (x + sw - a) * mag, (base - b) * mag,
                                 (*shadow)[static_cast<size_t>(sc)], 1);
    }
  }

  // Colour flash and blink: per channel the brightness lowered by the
  // negative part and an additive pass of the positive part.
  bool effects = o.flashRemaining >= 1 || o.blinkPeriod >= 1;
  int32_t e[3] = {0, 0, 0};
  if (effects) {
    // The flash fraction is in thousandths: 15 of 30 frames remaining gives 500. Blink modes other
    // than 0 and 1 reuse the flash fraction.
    const int32_t f = o.flashRemaining * 1000 / std::max(o.flashDuration, 1);
    int32_t g = f;
    if (o.blinkMode == 0) g = std::abs(o.blinkPhase - o.blinkPeriod) * 1000 / std::max(o.blinkPeriod, 1);
    if (o.blinkMode == 1) g = (o.blinkPeriod - o.blinkPhase) * 1000 / std::max(o.blinkPeriod, 1);
    for (int32_t k = 0; k < 3; ++k) {
      const int32_t blink = o.blinkPeriod >= 1 ? ((Channel(o.blinkColour, k) - 100) * g) / 1000 : 0;
      const int32_t flash = o.flashRemaining >= 1 ? ((Channel(o.flashColour, k) - 100) * f) / 1000 : 0;
      // Channel values are measured from 100. Channel 200 at fraction 500 gives 50, and 2.55 × 50
      // gives 127 in brightness units.
      e[k] = static_cast<int32_t>(2.55 * blink + static_cast<int32_t>(2.55 * flash));
    }
  }
  // Without zoom or pixel scaling, cells are drawn unstretched in game pixels. Otherwise
  // coordinates are multiplied by the pixel scale.
  const bool plain = z == 100 && mag == 1;
  // The box the figure and its overlay chips cover: from the left edge, its
  // own width when drawn unscaled, else the scaled width.
  const auto rightEdge = [&](int32_t width, int32_t halfW) { return plain ? x - halfW + width : x + halfW; };
  drawnLeft = x - hw;
  drawnRight = rightEdge(cw, hw);
  drawnTop = y - fh;
  drawnBottom = y;
  for (size_t i = 0; i < overlayImages.size(); ++i) {
    if (EntryOf(overlayImages[i]) == nullptr) continue;
    const int32_t ohw = scaled(overlayHalfWidths[i]);
    drawnLeft = std::min(drawnLeft, x - ohw);
    drawnRight = std::max(drawnRight, rightEdge(scaled(overlayWidths[i]), ohw));
    drawnTop = std::min(drawnTop, y - scaled(overlayHeights[i]));
  }
  // Each drawn sprite takes the next order number, so one drawn later wins in MapEventDrawnAt.
  drawnPass = gCharacterDrawPass;
  drawnOrder = ++gCharacterDrawCount;
  // Draws cell `index` of an entry with the given half width and height.
  const auto drawCell = [&](const std::vector<int32_t>& handles, int32_t halfW, int32_t height) {
    if (cell < 1 || static_cast<size_t>(cell) >= handles.size()) return;
    const int32_t handle = handles[static_cast<size_t>(cell)];
    if (plain) {
      PlatformDrawImage(x - halfW, y - height, handle, 1);
    } else {
      PlatformDrawImageStretched((x - halfW) * mag, (y - height) * mag, (x + halfW) * mag, y * mag, handle, 1);
    }
  };
  const auto drawAll = [&] {
    drawCell(*entry, hw, fh);
    for (size_t i = 0; i < overlayImages.size(); ++i)
      if (const auto* overlay = EntryOf(overlayImages[i]))
        drawCell(*overlay, scaled(overlayHalfWidths[i]), scaled(overlayHeights[i]));
  };
  // The bottom strip (feet) or the part above it of one cell.
  const auto drawPiece = [&](const std::vector<int32_t>& handles, int32_t srcW, int32_t srcH, int32_t halfW,
                             int32_t height, bool strip) {
    if (cell < 1 || static_cast<size_t>(cell) >= handles.size()) return;
    const int32_t whole = handles[0];
    int32_t cx = 0, cy = 0;
    if (loadedLayout >= 0 && loadedTileGraphic == -1) {
      // The source rectangle comes from the whole image (handle 0). For cell 9, 6 columns and
      // 32×48 cells this gives (64, 48); a whole image uses (0, 0).
      cx = (cell - 1) % std::max(columns, 1) * srcW;
      cy = (cell - 1) / std::max(columns, 1) * srcH;
    } else if (loadedTileGraphic >= 0) {
      cx = (cell - 1) % 8 * srcW;
      cy = (cell - 1) / 8 * srcH;
    }
    // The strip is at most half a tile. With tile 16 and 48 px cells, the feet are the bottom 8 px
    // and the rest is 40 px. A cell no taller than the strip has no upper part.
    const int32_t stripH = std::min(t / 2, srcH);
    const int32_t sy = strip ? cy + srcH - stripH : cy;
    const int32_t sh = strip ? stripH : srcH - stripH;
    if (sh <= 0) return;
    const int32_t scaledStrip = scaled(stripH);
    const int32_t top = strip ? y - scaledStrip : y - height;
    const int32_t bottom = strip ? y : y - scaledStrip;
    if (plain) {
      PlatformDrawImagePart(x - halfW, top, cx, sy, srcW, sh, whole, 1);
    } else {
      PlatformDrawImageStretched((x - halfW) * mag, top * mag, (x + halfW) * mag, bottom * mag,
                                 PlatformImagePart{whole, cx, sy, srcW, sh}, 1);
    }
  };
  const auto drawFeet = [&](bool strip) {
    drawPiece(*entry, cellWidth, cellHeight, hw, fh, strip);
    for (size_t i = 0; i < overlayImages.size(); ++i)
      if (const auto* overlay = EntryOf(overlayImages[i]))
        drawPiece(*overlay, overlayWidths[i], overlayCellHeights[i], scaled(overlayHalfWidths[i]),
                  scaled(overlayHeights[i]), strip);
  };
  const auto lowered = [&] {
    // Negative channel parts darken the first pass (255 + e); positive parts leave it at full
    // brightness.
    PlatformSetDrawBrightness(e[0] <= 0 ? 255 + e[0] : 255, e[1] <= 0 ? 255 + e[1] : 255, e[2] <= 0 ? 255 + e[2] : 255);
  };
  const auto raised = [&] { PlatformSetDrawBrightness(std::min(e[0], 255), std::min(e[1], 255), std::min(e[2], 255)); };

  // Without translucent feet, the figure is drawn once darkened and then again as an additive pass
  // brightened by the positive parts.
  if (!feet) {
    if (effects) lowered();
    drawAll();
    if (effects) {
      PlatformSetBlendMode(2, 255);
      raised();
      drawAll();
    }
  } else {
    if (effects) lowered();
    drawFeet(true);
    // The upper part uses blend kind + 1 at the full drawOpacity, while the feet strip keeps the
    // divided opacity set earlier. The effect passes add the strip at 255 and the upper part at
    // drawOpacity.
    PlatformSetBlendMode(drawBlend + 1, drawOpacity);
    drawFeet(false);
    if (effects) {
      raised();
      PlatformSetBlendMode(2, 255);
      drawFeet(true);
      PlatformSetBlendMode(2, drawOpacity);
      drawFeet(false);
    }
  }
  const auto& tone = gGameSystem.toneCurrent;
  // Afterwards, brightness is set from the negative channels of the current screen tone when any
  // tone channel is 0 or below.
  if (tone[0] <= 0 || tone[1] <= 0 || tone[2] <= 0)
    PlatformSetDrawBrightness(tone[0] <= 0 ? 255 + tone[0] : 255, tone[1] <= 0 ? 255 + tone[1] : 255,
                              tone[2] <= 0 ? 255 + tone[2] : 255);
}

void BeginCharacterDrawPass() {
  ++gCharacterDrawPass;
  gCharacterDrawCount = 0;
}

// Only sprites drawn in the current pass count. Boxes exclude their right and bottom edges, and
// ties go to the first event with that order.
int32_t MapEventDrawnAt(int32_t x, int32_t y) {
  int32_t found = -1;
  int32_t frontmost = 0;
  for (const Game_Event& e : gMap.events) {
    const CharacterSprite* s = e.sprite;
    if (s == nullptr || s->drawnPass != gCharacterDrawPass || s->drawnOrder <= frontmost) continue;
    if (x < s->drawnLeft || x >= s->drawnRight || y < s->drawnTop || y >= s->drawnBottom) continue;
    found = e.id;
    frontmost = s->drawnOrder;
  }
  return found;
}
