// System variables 0..146. Most rows read and write a field of the store's
// Game_System (the live one or a snapshot's); the rows that act on live
// state (the run state, the window, input, sound, download, clock, map)
// change the running game whatever the store is.
#include "state/system_variables.h"

#include <algorithm>
#include <ctime>

#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "data/game_data/game_basic_data.h"
#include "platform/platform.h"
#include "platform/window/window.h"
#include "state/game_system.h"
#include "state/game_variables.h"
#include "state/main_state.h"
#include "state/random_source.h"
#include "state/run_state.h"
#include "state/service_values.h"
#include "state/shell_values.h"
#include "state/variables_world_seam.h"

namespace {

// Every unused number reads this value, and so does a follower shadow slot past the end of the
// vector.
constexpr int32_t kUnused = -1;
// Draw rate for frame skip levels 0..2, indexed by the clamped level from row 33; level 1 gives
// 0.5.
constexpr float kDrawRates[3] = {1.0f, 0.5f, 0.25f};

// The run-state fields that hold the clock settings.
int32_t& ClockUtcFlag() { return gGameRunState.screenValue1; }
// Seconds added to the system clock before rows 77..82 split it into parts; row 83 reads and
// writes it, as row 75 does the UTC flag above.
int32_t& ClockOffsetSeconds() { return gGameRunState.screenValue2; }
// The tempo last given to the BGM (0) and BGS (1).

// Sub pad bits as a pad code: bit 0x10 is 301, each higher bit one more.
int32_t PadBitsAsCode(int32_t bits) {
  // Scans bits 4..30 upward, so the lowest set bit at 0x10 or above wins and bits 0..3 are
  // ignored: 0x30 gives 301 and 0x40 gives 303.
  for (int32_t bit = 4; bit < 31; ++bit) {
    if ((bits >> bit) & 1) return 301 + (bit - 4);
  }
  return 0;
}

// The local (or UTC) time of now + the clock offset.
std::tm ClockTime() {
  // The offset shifts the instant itself, so 3600 reads one hour later in either zone, and any day
  // or year boundary it crosses shows in rows 77..79.
  std::time_t now = std::time(nullptr) + static_cast<std::time_t>(ClockOffsetSeconds());
  std::tm parts{};
  // Only a flag of exactly 1 selects UTC; any other value, negative included, gives local time.
  if (ClockUtcFlag() == 1) {
    gmtime_r(&now, &parts);
  } else {
    localtime_r(&now, &parts);
  }
  return parts;
}

// Row 76 gives the local zone's daylight-saving state now, ignoring both the clock offset and the
// UTC flag.
int32_t DaylightSavingNow() {
  std::time_t now = std::time(nullptr);
  std::tm parts{};
  localtime_r(&now, &parts);
  // A negative tm_isdst, meaning the state is unknown, counts as 0.
  return parts.tm_isdst > 0 ? 1 : 0;
}

// By the game's own screen size of the basic data (a 320 x 240 game draws
// at twice that size).
int32_t ScreenSizeClass() {
  // Row 84 gives 0, 1 or 2 for the three sizes matched exactly below, and -1 for any other size,
  // such as 320 x 480.
  const int32_t width = gGameBasicData.ScreenWidth();
  const int32_t height = gGameBasicData.ScreenHeight();
  if (width == 320 && height == 240) return 0;
  if (width == 640 && height == 480) return 1;
  if (width == 800 && height == 600) return 2;
  return -1;
}

// 2 in full screen (a Game.ini window mode of 0 or below), else 0 (the
// platform keeps no maximised state apart from the window).
int32_t ScreenMode() { return gWindowModeFlag <= 0 ? 2 : gWindowMaximized == 1 ? 1 : 0; }

// An unset or negative gPixelScale counts as 1, so rows 4, 116 and 117 never divide by zero or
// flip sign.
int32_t PixelScale() { return gPixelScale > 0 ? gPixelScale : 1; }

// The scroll of one axis in pixels, wrapped into the map on looping maps.
int32_t ScrollPixels(int32_t axis) {
  // Division truncates toward zero, so -6 quarter pixels gives -1, not -2.
  int32_t pixels = InstalledVariablesWorld().ScrollQuarterPixels(axis) / 4;
  // On a looping axis the value is wrapped into 0..span-1, so 20 cells of 16 pixels give a span of
  // 320 and -10 becomes 310; a non-looping axis returns the value as it is, sign included.
  if (InstalledVariablesWorld().MapLoops(axis) != 0) {
    int64_t span = int64_t{InstalledVariablesWorld().MapCells(axis)} * gTileSize;
    // Adding span and taking the modulo again keeps the result non-negative, since % keeps a
    // negative left side's sign; the span check avoids modulo by zero on an empty map.
    if (span > 0) pixels = static_cast<int32_t>(((pixels % span) + span) % span);
  }
  return pixels;
}

// Rows 104 and 105 on the live store: set the scroll in quarter pixels, clamped into the map
// rather than wrapped.
void SetScrollPixels(int32_t axis, int32_t value) {
  if (InstalledVariablesWorld().MapLoops(axis) == 0) return;
  // Highest quarter pixel of the map: 20 cells of 16 pixels give 1279, and a map with no cells
  // gives -1, which drops the write.
  int64_t limit = int64_t{InstalledVariablesWorld().MapCells(axis)} * gTileSize * 4 - 1;
  if (limit < 0) return;
  // 64 bits keep value * 4 from overflowing; a value of 400 gives 1600 and clamps to 1279, and a
  // negative value clamps to 0.
  int64_t quarter = std::clamp<int64_t>(int64_t{value} * 4, 0, limit);
  InstalledVariablesWorld().SetScrollQuarterPixels(axis, static_cast<int32_t>(quarter));
}

// Row 35 gives 1 while the player is drawn away from its cell position on either axis, else 0;
// each read also stores that answer through SetPlayerMoving.
int32_t PlayerBetweenCells() {
  const VariableCharacterRef player{VariableCharacterRef::Kind::PartyMember, 0};
  bool onCell = true;
  const CharacterIntField precise[2] = {CharacterIntField::PreciseX, CharacterIntField::PreciseY};
  const CharacterIntField offset[2] = {CharacterIntField::PixelOffsetX, CharacterIntField::PixelOffsetY};
  for (int32_t axis = 0; axis < 2; ++axis) {
    // Drawn position in quarter pixels, with the player's pixel offset taken out so an offset
    // alone does not count as between cells.
    int64_t drawn = int64_t{InstalledVariablesWorld().PlayerQuarterPixel(axis)} -
                    4 * int64_t{InstalledVariablesWorld().GetField(player, offset[axis])};
    // A precise coordinate counts half cells of gTileSize / 2 pixels, so each is gTileSize * 2
    // quarter pixels: with 16-pixel tiles, precise 6 is 192.
    int64_t cell = int64_t{InstalledVariablesWorld().GetField(player, precise[axis])} * gTileSize * 2;
    if (drawn != cell) onCell = false;
  }
  uint8_t moving = onCell ? 0 : 1;
  InstalledVariablesWorld().SetPlayerMoving(moving);
  return moving;
}

// Row 137 reads the scale as a whole percent; the 0.001 keeps a scale stored as 1.4999... from
// truncating to 149, so 1.5 reads 150.
int32_t WindowScalePercentRead() { return static_cast<int32_t>((PlatformGetWindowScale() + 0.001) * 100.0); }

// Row 137 on write keeps at least 25 percent, and no more than the largest whole percent at which
// the game screen fits the usable desktop.
void WindowScalePercentWrite(int32_t value) {
  int32_t percent = std::max(value, 25);
  int32_t width = 0;
  int32_t height = 0;
  PlatformGetDesktopUsableSize(&width, &height);
  if (width > 0 && height > 0 && gScreenWidth > 0 && gScreenHeight > 0) {
    // Each axis's fit is floored: a 1920 x 1040 desktop and a 640 x 480 screen give min(300, 216),
    // so a request of 400 becomes 216, a scale of 2.16. The cap is skipped when any size is not
    // positive.
    int64_t fit = std::min(int64_t{width} * 100 / gScreenWidth, int64_t{height} * 100 / gScreenHeight);
    percent = static_cast<int32_t>(std::min<int64_t>(percent, fit));
  }
  PlatformSetWindowScale(percent / 100.0);
}

// The rows that read a plain int32 field of the store's system.
int32_t* PlainField(Game_System& s, int32_t n) {
  // These rows read and write the int32 field unchanged. They are matched before ClampedRow and
  // the per-row switches, so a number listed here is never reached there.
  switch (n) {
    case 0: return &s.faceNumber;
    case 7: return &s.initialChoice;
    case 8: return &s.baseFontSize;
    case 9: return &s.textSpeed;
    case 10: return &s.textWaitFrames;
    case 11: return &s.pictureTextSpeed;
    case 17: return &s.choiceConfirmSe;
    case 18: return &s.choiceCursorSe;
    case 19: return &s.choiceCancelSe;
    case 25: return &s.currentSaveNumber;
    case 28: return &s.frameCounter;
    case 29: return &s.playTimeSeconds;
    case 59: return &s.repeatConfirmKey;
    case 60: return &s.repeatCancelKey;
    case 62: return &s.fogSpeedX;
    case 63: return &s.fogSpeedY;
    case 64: return &s.fogBlend;
    case 65: return &s.fogOpacity;
    case 67: return &s.panoramaSpeedX;
    case 68: return &s.panoramaSpeedY;
    case 73: return &s.textMouseInput;
    case 102: return &s.seVolumePercent;
    default: return nullptr;
  }
}

// The 16-bit fields; writes keep the low 16 bits.
int16_t* ShortField(Game_System& s, int32_t n) {
  // Reads sign-extend the short, and writes keep the low 16 bits, so 70000 stores 4464 and 40000
  // reads back as -25536.
  switch (n) {
    case 5: return &s.textWaitCursorX;
    case 6: return &s.textWaitCursorY;
    case 36: return &s.playerShadowNumber;
    case 37: return &s.partySpacing;
    case 40: return &s.stringInputX;
    case 41: return &s.stringInputY;
    default: return nullptr;
  }
}

// Fields written with a clamp: the field, and the range.
struct ClampedField {
  int32_t* field = nullptr;
  int32_t low = 0;
  int32_t high = 0;
};

// Reads return the field unchanged and only writes are clamped: 0 into row 15 stores 1, and 5 into
// row 42 stores 3. An unlisted number gives a null field, which callers test.
ClampedField ClampedRow(Game_System& s, int32_t n) {
  constexpr int32_t kMax = INT32_MAX;
  switch (n) {
    case 15: return {&s.keyRepeatFirstWait, 1, kMax};
    case 16: return {&s.keyRepeatNextWait, 1, kMax};
    case 42: return {&s.stringInputSmoothing, 0, 3};
    case 122: return {&s.smoothZoom, 0, 1};
    case 123: return {&s.nextPictureNearest, 0, 1};
    case 127: return {&s.doNotSaveTiles, 0, 1};
    case 129: return {&s.diagonalSpeedXPercent, 0, 10000};
    case 130: return {&s.diagonalSpeedYPercent, 0, 10000};
    case 131: return {&s.playerCenterOffsetX, -99999, 99999};
    case 132: return {&s.playerCenterOffsetY, -99999, 99999};
    default: return {};
  }
}

// Read-only rows and the rows that act on live state whatever the store.
bool ReadLiveRow(int32_t n, int32_t* out) {
  // Read before the store's system on every read, so these rows always show live objects or
  // services, even for a snapshot store. Returns false to let the store's rows answer.
  switch (n) {
    case 12: *out = gGameRunState.messageWindowValue; return true;
    case 13: *out = gGameSystem.mainInterpreter.commandList != nullptr ? 1 : 0; return true;
    case 20: *out = gGameRunState.choiceWindowValue; return true;
    case 21: *out = gGameSystem.textShadow; return true;
    case 22: *out = gGameSystem.choiceCursorBlend; return true;
    case 23: *out = gGameSystem.rubyFontSize; return true;
    case 30: {
      // Milliseconds since gSecondStartMs, held to 0..1999, so a clock behind the start reads 0.
      // Writing row 30 instead sets the store's playTimeMilliseconds.
      int64_t ms = int64_t{PlatformGetTimeMs()} - gSecondStartMs;
      *out = static_cast<int32_t>(std::clamp<int64_t>(ms, 0, 1999));
      return true;
    }
    case 35: *out = PlayerBetweenCells(); return true;
    case 43: *out = InstalledDownloadService().DownloadProgress(0); return true;
    case 44: *out = InstalledDownloadService().DownloadProgress(1); return true;
    case 45: *out = InstalledDownloadService().DownloadProgress(2); return true;
    case 46: *out = InstalledDownloadService().DownloadProgress(3); return true;
    case 47: *out = InstalledDownloadService().DownloadProgress(4); return true;
    case 48: *out = InstalledDownloadService().DownloadProgress(5); return true;
    case 51: *out = gGameRunState.downloadValue; return true;
    case 69: *out = gGameRunState.systemValues[0]; return true;
    case 70: *out = gGameRunState.systemValues[1]; return true;
    case 71: *out = InstalledInputService().MousePosition(0); return true;
    case 72: *out = InstalledInputService().MousePosition(1); return true;
    case 75: *out = ClockUtcFlag(); return true;
    case 76: *out = DaylightSavingNow(); return true;
    case 77: *out = ClockTime().tm_year + 1900; return true;
    case 78: *out = ClockTime().tm_mon + 1; return true;
    case 79: *out = ClockTime().tm_mday; return true;
    case 80: *out = ClockTime().tm_hour; return true;
    case 81: *out = ClockTime().tm_min; return true;
    case 82: *out = ClockTime().tm_sec; return true;
    case 83: *out = ClockOffsetSeconds(); return true;
    case 84: *out = ScreenSizeClass(); return true;
    case 85: *out = gSoftModeFlag >= 1 ? 1 : 0; return true;
    case 95: *out = gGameSystem.bgmPlay[0]; return true;
    case 96: *out = InstalledSoundService().SoundTempo(0); return true;
    case 97: *out = gGameSystem.bgsPlay[0]; return true;
    case 98: *out = InstalledSoundService().SoundTempo(1); return true;
    case 104: *out = ScrollPixels(0); return true;
    case 105: *out = ScrollPixels(1); return true;
    case 108: *out = gGameRunState.frameCommandCount; return true;
    // This read calls NextRandom with 1; a write to row 110 calls it with 2 and the value.
    case 110: *out = NextRandom(1); return true;
    case 111: *out = PlatformIsWindowActive(); return true;
    case 112: *out = gTestPlay; return true;
    case 113:
    case 114:
    // These rows always read 0.
    case 143: *out = 0; return true;
    case 115: *out = gProgramVersion; return true;
    case 116: *out = gScreenWidth / PixelScale(); return true;
    case 117: *out = gScreenHeight / PixelScale(); return true;
    case 118: *out = gGameBasicData.TileSize(); return true;
    case 119: *out = gPixelScale; return true;
    case 120: *out = gResetReason; return true;
    case 137: *out = WindowScalePercentRead(); return true;
    case 138: *out = ScreenMode(); return true;
    case 146: *out = gGameSystem.padStandardMapping; return true;
    default: return false;
  }
}

// Tries the plain, 16-bit and clamped tables first, then the rows below; any other number,
// live-only rows included, reads -1.
int32_t ReadSystemRow(Game_System& s, int32_t n) {
  if (int32_t* field = PlainField(s, n)) return *field;
  if (int16_t* field = ShortField(s, n)) return *field;
  if (ClampedField row = ClampedRow(s, n); row.field != nullptr) return *row.field;
  switch (n) {
    case 1: return s.messageBoxX;
    case 2: return s.messageBoxY;
    case 3: return s.choiceBoxX;
    case 4: return s.choiceBoxY;
    case 14: return s.showChoiceWindow;
    case 24: return s.loadCheck;
    case 26: return s.choiceMarginX;
    case 27: return s.choiceMarginY;
    case 31: return s.programFps;
    case 32: return s.drawFps;
    case 33: return s.frameSkipLevel;
    case 39: return s.keyboardInputResult;
    case 49: return s.characterDrawOption;
    case 50: return s.moveRouteOption;
    case 52: return s.confirmKeyCode;
    case 53: return s.cancelKeyCode;
    case 54: return s.subKeyCode;
    case 55: return InstalledInputService().GetKeyAssignment(0, false, &s);
    case 56: return InstalledInputService().GetKeyAssignment(1, false, &s);
    case 57: return PadBitsAsCode(s.subPadBits);
    case 61: return s.fogNumber;
    case 66: return s.panoramaNumber;
    case 74: return s.mouseVisible;
    case 87:
    case 88:
    case 89:
    case 90:
    case 91: {
      // Rows 87..91 are follower slots 0..4.
      size_t entry = static_cast<size_t>(n - 87);
      return entry < s.followerShadowNumbers.size() ? s.followerShadowNumbers[entry] : kUnused;
    }
    case 100: return s.bgmVolumePercent;
    case 101: return s.bgsVolumePercent;
    case 121: return s.tileDrawMode;
    case 125: return s.fontThickness;
    case 134: return s.povDirectionInput;
    case 135: return s.leftStickDirectionInput;
    default: return kUnused;
  }
}

// Writes that act on live state whatever the store; true when n is one.
bool WriteLiveRow(Game_Variables& store, int32_t n, int32_t value) {
  // Runs before the store's system on every write, even when the store has none; true means the
  // write is complete. Read-only live rows such as 12 fall through to WriteSystemRow, which drops
  // them.
  switch (n) {
    case 21: gGameSystem.textShadow = value; return true;
    case 22: gGameSystem.choiceCursorBlend = std::clamp(value, 0, 3); return true;
    case 23: gGameSystem.rubyFontSize = std::max(value, 0); return true;
    case 48:
      // Any value other than -1 is accepted and does nothing.
      if (value == -1) InstalledDownloadService().AbortDownload();
      return true;
    case 71:
    case 72: InstalledInputService().MoveMousePointer(n - 71, value); return true;
    case 75: ClockUtcFlag() = value; return true;
    case 83: ClockOffsetSeconds() = value; return true;
    case 95:
    case 97: {
      // Row 95 drives the BGM (kind 0) and 97 the BGS (kind 1); the value goes to the sound
      // service and into the first entry of the live play array that rows 95 and 97 read back.
      int32_t kind = n == 95 ? 0 : 1;
      InstalledSoundService().SetSoundVolume(kind, value);
      (kind == 0 ? gGameSystem.bgmPlay : gGameSystem.bgsPlay)[0] = value;
      return true;
    }
    case 96:
    case 98: {
      int32_t kind = n == 96 ? 0 : 1;
      InstalledSoundService().SetSoundTempo(kind, value);
      return true;
    }
    case 104:
    case 105:
      // For a snapshot store the write is consumed and nothing changes.
      if (store.system == &gGameSystem) SetScrollPixels(n - 104, value);
      return true;
    case 110: NextRandom(2, value); return true;
    // Values outside kResetNone..kResetByEvent are pulled to the nearer end.
    case 120: gResetReason = std::clamp<int32_t>(value, kResetNone, kResetByEvent); return true;
    case 137: WindowScalePercentWrite(value); return true;
    case 138:
      // Mouse visibility is reapplied after the mode switch.
      InstalledScreenService().SwitchScreenMode(value);
      InstalledInputService().ApplyMousePointerVisibility();
      return true;
    case 146: gGameSystem.padStandardMapping = std::clamp(value, 0, 1); return true;
    default: return false;
  }
}

// Writes in the same table order as ReadSystemRow; numbers not handled are dropped silently.
void WriteSystemRow(Game_System& s, int32_t n, int32_t value) {
  if (int32_t* field = PlainField(s, n)) {
    *field = value;
    return;
  }
  if (int16_t* field = ShortField(s, n)) {
    *field = static_cast<int16_t>(value);
    return;
  }
  if (ClampedField row = ClampedRow(s, n); row.field != nullptr) {
    *row.field = std::clamp(value, row.low, row.high);
    return;
  }
  // True only for the live system; rows 100 and 101 use it to decide whether to reapply the sound.
  const bool live = &s == &gGameSystem;
  switch (n) {
    // -1 restores a default from the tile size: with 16-pixel tiles rows 1..3 give 8, 152 and 160.
    case 1: s.messageBoxX = value == -1 ? gTileSize / 2 : value; break;
    case 2: s.messageBoxY = value == -1 ? static_cast<int32_t>(gTileSize * 9.5) : value; break;
    case 3: s.choiceBoxX = value == -1 ? gTileSize * 10 : value; break;
    // The default Y is 170 divided by the pixel scale, 85 at scale 2.
    case 4: s.choiceBoxY = value == -1 ? 170 / PixelScale() : value; break;
    // Keeps only the low 8 bits.
    case 14: s.showChoiceWindow = static_cast<uint8_t>(value); break;
    case 26:
      // Below data version 230, rows 26 and 27 ignore writes.
      if (gDataVersion >= 230) s.choiceMarginX = value;
      break;
    case 27:
      if (gDataVersion >= 230) s.choiceMarginY = value;
      break;
    case 30: s.playTimeMilliseconds = value; break;
    case 33: {
      // The store keeps the value as given, while the clamped level 0..2 goes to the live system,
      // the frame skip setting and the draw rate for any store: 5 stores 5 and runs at level 2,
      // rate 0.25.
      s.frameSkipLevel = value;
      int32_t level = std::clamp(value, 0, 2);
      gGameSystem.frameSkipLevel = level;
      gFrameSkipSetting = level;
      gGameSystem.drawRate = kDrawRates[level];
      break;
    }
    case 52:
    case 53:
    // Rows 52..54 pass slots 0..2 with true, and rows 55..57 slots 0..2 with false, along with
    // this system.
    case 54: InstalledInputService().SetKeyAssignment(value, n - 52, true, &s); break;
    case 55:
    case 56:
    case 57: InstalledInputService().SetKeyAssignment(value, n - 55, false, &s); break;
    case 61:
      s.fogNumber = value;
      // Acts through the installed world for any store, after the field is set.
      InstalledVariablesWorld().ChangeFog();
      break;
    case 66:
      s.panoramaNumber = value;
      InstalledVariablesWorld().ChangePanorama();
      break;
    case 74:
      // Any nonzero value stores 1.
      s.mouseVisible = value != 0 ? 1 : 0;
      InstalledInputService().ApplyMousePointerVisibility();
      break;
    case 87:
    case 88:
    case 89:
    case 90:
    case 91: {
      size_t entry = static_cast<size_t>(n - 87);
      if (entry < s.followerShadowNumbers.size()) s.followerShadowNumbers[entry] = value;
      break;
    }
    case 100:
    case 101: {
      // Row 100 is kind 0 (BGM) and 101 kind 1 (BGS); negative volumes store 0.
      int32_t kind = n - 100;
      (kind == 0 ? s.bgmVolumePercent : s.bgsVolumePercent) = std::max(value, 0);
      if (live) InstalledSoundService().ReapplySoundCorrection(kind);
      break;
    }
    case 125: {
      // The font cache is cleared only when the stored thickness changes, so repeating a write
      // does not clear it.
      int32_t thickness = std::clamp(value, 1, 10);
      bool changed = thickness != s.fontThickness;
      s.fontThickness = thickness;
      if (changed) InstalledFontService().ClearFontCache();
      break;
    }
    case 134: s.povDirectionInput = static_cast<uint8_t>(std::clamp(value, 0, 1)); break;
    case 135: s.leftStickDirectionInput = static_cast<uint8_t>(std::clamp(value, 0, 1)); break;
    default: break;  // read-only and unused rows
  }
}

}  // namespace

// A store without a system reads 0 for every number, before the range check; numbers outside
// 0..146 read -1.
int32_t GetSystemVariable(Game_Variables& store, int32_t n) {
  if (store.system == nullptr) return 0;
  if (n < 0 || n > 146) return kUnused;
  int32_t value = 0;
  // Live rows answer before the store's fields.
  if (ReadLiveRow(n, &value)) return value;
  return ReadSystemRow(*store.system, n);
}

void SetSystemVariable(Game_Variables& store, int32_t n, int32_t value) {
  // Out-of-range writes are dropped before any live row acts.
  if (n < 0 || n > 146) return;
  if (WriteLiveRow(store, n, value)) return;
  // Without a system only live rows and keyboard rows 53 and 54 act, the latter passing slots 1
  // and 2 with no system.
  if (store.system == nullptr) {
    // The keyboard keys fall back to the live state.
    if (n == 53 || n == 54) InstalledInputService().SetKeyAssignment(value, n - 52, true, nullptr);
    return;
  }
  WriteSystemRow(*store.system, n, value);
}
