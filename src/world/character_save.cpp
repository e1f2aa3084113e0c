// The character record of a save file. It carries no version of its own:
// the reader takes the rows that the file's save format version has.
#include <algorithm>

#include "data/files/save_buffer.h"
#include "state/shell_values.h"
#include "world/game_character.h"

namespace {

// Indices into the speed and animation tables: 0..6.
constexpr int16_t kLastTableIndex = 6;

// Forces a table index into 0..6, so a damaged save cannot index past the speed or animation
// tables: 9 becomes 6, -2 becomes 0.
int16_t ClampTableIndex(int16_t v) { return std::clamp<int16_t>(v, 0, kLastTableIndex); }

// Stores the raw byte in the flag field without turning nonzero values into 1; the result only
// reports whether the read succeeded.
bool ReadBool(uint8_t& field) { return SaveReadByte(field); }

// Reads an int32 count followed by that many int32 values; a count that
// cannot fit in the data left marks the data damaged.
bool ReadIntList(std::vector<int32_t>& list) {
  int32_t n = 0;
  if (!SaveReadInt32(n)) return false;
  // Each value takes 4 bytes, so with 10 bytes left at most 2 values can follow. A negative count
  // is treated as damage in the same way.
  if (n < 0 || n > SaveBytesLeft() / 4) {
    gSaveReadOverflow = 1;
    return false;
  }
  std::vector<int32_t> values(static_cast<size_t>(n));
  for (int32_t& v : values) {
    if (!SaveReadInt32(v)) return false;
  }
  // The list is replaced only after every value has been read, so a failed read leaves the
  // previous contents in place.
  list = std::move(values);
  return true;
}

}  // namespace

// Writes every row in the order ReadSave reads it, whatever the save version; the reader skips the
// later rows for older versions. The result reflects only the two route writes; the scalar writes
// are not checked.
bool Game_Character::WriteSave() const {
  SaveWriteInt32(id);
  SaveWriteInt32(x);
  SaveWriteInt32(y);
  SaveWriteInt32(height);
  SaveWriteByte(erased);
  SaveWriteInt32(tileGraphic);
  SaveWriteString16(graphicName);
  SaveWriteInt16(opacity);
  SaveWriteInt16(blendKind);
  SaveWriteInt16(direction);
  SaveWriteInt16(pattern);
  SaveWriteByte(forcedRoute);
  SaveWriteByte(passThrough);
  bool ok = route.WriteSave();
  // savedRoute is written first in the expression, so it is written even when route failed; ok
  // stays false once either fails.
  ok = savedRoute.WriteSave() && ok;
  SaveWriteInt16(moveType);
  SaveWriteInt16(moveSpeed);
  SaveWriteInt16(moveFrequency);
  SaveWriteInt16(animationSpeed);
  SaveWriteInt16(routeIndex);
  SaveWriteInt16(savedRouteIndex);
  SaveWriteByte(directionFixed);
  SaveWriteByte(drawOnTop);
  SaveWriteByte(eventRunning);
  // A count followed by the values, the layout ReadIntList expects.
  SaveWriteInt32(static_cast<int32_t>(savedInts.size()));
  for (int32_t v : savedInts) SaveWriteInt32(v);
  SaveWriteByte(walkAnimation);
  SaveWriteByte(stepAnimation);
  SaveWriteInt32(blinkColour);
  SaveWriteInt32(blinkPeriod);
  SaveWriteInt32(blinkPhase);
  SaveWriteInt32(blinkMode);
  SaveWriteInt32(moveUnit);
  SaveWriteInt32(opacityShiftTarget);
  SaveWriteInt32(opacityShiftFrames);
  SaveWriteInt32(opacityShiftRemaining);
  // The overlay list never holds more than five slots.
  const size_t overlays = std::min<size_t>(overlayGraphics.size(), 5);
  SaveWriteInt16(static_cast<int16_t>(overlays));
  for (size_t i = 0; i < overlays; ++i) SaveWriteString16(overlayGraphics[i]);
  SaveWriteInt32(fixedCell);
  SaveWriteByte(maskMode);
  SaveWriteInt32(offsetX);
  SaveWriteInt32(offsetY);
  SaveWriteInt32(alwaysAnimate);
  // pageDirection goes in the high 16 bits and basePattern in the low 16. For example, 2 and 1
  // pack to 0x00020001. ReadSave splits the word the same way, and negative halves survive the
  // round trip.
  SaveWriteInt32(static_cast<int32_t>((static_cast<uint32_t>(static_cast<uint16_t>(pageDirection)) << 16) |
                                      static_cast<uint16_t>(basePattern)));
  return ok;
}

// Stops at the first failed read and leaves the fields read so far changed. The rows up to
// savedInts are always present. Each later group is read only when gSaveVersion reaches its
// threshold; otherwise those fields keep their current values.
bool Game_Character::ReadSave() {
  if (!SaveReadInt32(id) || !SaveReadInt32(x) || !SaveReadInt32(y) || !SaveReadInt32(height) || !ReadBool(erased)) {
    return false;
  }
  // The fine position is rebuilt from the tile position: with a tile size of 16, x = 3 gives 96.
  quarterX = x * gTileSize * 2;
  quarterY = y * gTileSize * 2;
  std::string name;
  if (!SaveReadInt32(tileGraphic) || !SaveReadString16(name)) return false;
  // The graphic goes through SetGraphic rather than a direct assignment of graphicName.
  SetGraphic(name);
  if (!SaveReadInt16(opacity) || !SaveReadInt16(blendKind) || !SaveReadInt16(direction) || !SaveReadInt16(pattern) ||
      !ReadBool(forcedRoute) || !ReadBool(passThrough)) {
    return false;
  }
  // A route that cannot be read marks the data damaged, like an oversized list.
  if (!route.Read(1) || !savedRoute.Read(1)) {
    gSaveReadOverflow = 1;
    return false;
  }
  if (!SaveReadInt16(moveType) || !SaveReadInt16(moveSpeed) || !SaveReadInt16(moveFrequency) ||
      !SaveReadInt16(animationSpeed)) {
    return false;
  }
  // The clamping is done after the reads because these values later index tables.
  moveSpeed = ClampTableIndex(moveSpeed);
  animationSpeed = ClampTableIndex(animationSpeed);
  if (!SaveReadInt16(routeIndex) || !SaveReadInt16(savedRouteIndex) || !ReadBool(directionFixed) ||
      !ReadBool(drawOnTop) || !ReadBool(eventRunning) || !ReadIntList(savedInts)) {
    return false;
  }
  if (gSaveVersion >= 112 && (!ReadBool(walkAnimation) || !ReadBool(stepAnimation))) return false;
  if (gSaveVersion >= 115 && (!SaveReadInt32(blinkColour) || !SaveReadInt32(blinkPeriod) ||
                              !SaveReadInt32(blinkPhase) || !SaveReadInt32(blinkMode))) {
    return false;
  }
  if (gSaveVersion >= 120 && !SaveReadInt32(moveUnit)) return false;
  if (gSaveVersion >= 133 && (!SaveReadInt32(opacityShiftTarget) || !SaveReadInt32(opacityShiftFrames) ||
                              !SaveReadInt32(opacityShiftRemaining))) {
    return false;
  }
  if (gSaveVersion >= 138) {
    int16_t count = 0;
    if (!SaveReadInt16(count)) return false;
    // Slots are numbered from 1. A count of zero or a negative count reads no names.
    for (int32_t slot = 1; slot <= count; ++slot) {
      std::string overlay;
      if (!SaveReadString16(overlay)) return false;
      SetOverlayGraphic(overlay, slot);
    }
    if (!SaveReadInt32(fixedCell) || !ReadBool(maskMode) || !SaveReadInt32(offsetX) || !SaveReadInt32(offsetY)) {
      return false;
    }
    // Each unit of offset adds 4 to the fine position, so offsetX = 2 adds 8. Saves older than 138
    // add nothing.
    quarterX += 4 * offsetX;
    quarterY += 4 * offsetY;
  }
  if (gSaveVersion >= 139 && !SaveReadInt32(alwaysAnimate)) return false;
  if (gSaveVersion >= 140) {
    int32_t packed = 0;
    if (!SaveReadInt32(packed)) return false;
    // Reverses the packing done in WriteSave: the low 16 bits give basePattern and the high 16
    // bits give pageDirection.
    basePattern = static_cast<int16_t>(static_cast<uint32_t>(packed) & 0xFFFF);
    pageDirection = static_cast<int16_t>(static_cast<uint32_t>(packed) >> 16);
  }
  return true;
}
