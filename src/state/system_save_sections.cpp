// The system-state and variables sections of a save file.
#include "state/system_save_sections.h"

#include <algorithm>
#include <cstring>

#include "catalogue/message_catalogue.h"
#include "data/database/database.h"
#include "data/database/database_io.h"
#include "data/files/save_buffer.h"
#include "data/game_data/common_event.h"
#include "platform/window/window.h"
#include "state/game_system.h"
#include "state/game_variables.h"
#include "state/random_source.h"
#include "state/save_section_reader.h"

namespace {

// Files from this version on hold texts with the current text codes.
constexpr int16_t kCurrentTextCodesVersion = 125;
// Files from this version on store string variables with a 32-bit count.
constexpr int16_t kString32VariablesVersion = 111;
// The upper bound handed to Count for the number of variable sets; a larger count fails the read.
constexpr int32_t kMostVariableSets = 9999;
// The same bound for each of the two common-event self list counts.
constexpr int32_t kMostCommonSelfLists = 10000;

// A sound number that the System Database's sound type cannot play by
// number is saved as -3 (play by file name).
int32_t SavedSoundNumber(int32_t number, int32_t soundType) {
  // BGM passes sound type 1 and BGS type 2. Example: with 50 rows, rows - 10 is 40, so number 40
  // and above are saved as -3 and 39 and below as they are.
  int32_t rows = gSystemDatabase.GetDataCount(soundType);
  return number >= rows - 10 ? -3 : number;
}

// Only texts from files older than kCurrentTextCodesVersion are converted; newer files keep the
// text as read.
void UpgradeOldText(std::string& text) {
  if (gSaveVersion < kCurrentTextCodesVersion) text = DbUpgradeSavedText(text);
}

// True when the loaded file's version is at least `version`, that is, when the file contains an
// item added in that version.
bool From(int16_t version) { return gSaveVersion >= version; }

void WriteInts(std::initializer_list<int32_t> values) {
  for (int32_t v : values) SaveWriteInt32(v);
}

// All layers' current values come first, then all layers' start values and lengths.
// ReadFilterGroups takes the same two passes in the same order, so a change to one needs the same
// change to the other.
void WriteFilterGroups(const Game_System& s) {
  for (const ScreenFilterLayer& f : s.filterLayers) {
    WriteInts({f.hue, f.saturation, f.brightness, f.blur, f.hsbCountdown, f.blurCountdown});
  }
  for (const ScreenFilterLayer& f : s.filterLayers) {
    WriteInts({f.startHue, f.startSaturation, f.startBrightness, f.startBlur, f.hsbLength, f.blurLength});
  }
}

// Field for field the mirror of WriteFilterGroups.
void ReadFilterGroups(SaveSectionReader& r, Game_System& s) {
  for (ScreenFilterLayer& f : s.filterLayers) {
    r.Int32(f.hue).Int32(f.saturation).Int32(f.brightness).Int32(f.blur).Int32(f.hsbCountdown).Int32(f.blurCountdown);
  }
  for (ScreenFilterLayer& f : s.filterLayers) {
    r.Int32(f.startHue).Int32(f.startSaturation).Int32(f.startBrightness).Int32(f.startBlur).Int32(f.hsbLength);
    r.Int32(f.blurLength);
  }
}

// A counted list of texts that grows to the saved count and never shrinks.
void ReadGrowingStrings(SaveSectionReader& r, std::vector<std::string>& list) {
  // The saved count is checked by Count before anything changes; on a refused count the list is
  // left exactly as it was.
  int32_t count = 0;
  r.Count(count, INT32_MAX, 4);
  if (!r.ok()) return;
  // Entries past the saved count keep their old values, because the list only ever grows.
  if (list.size() < static_cast<size_t>(count)) list.resize(static_cast<size_t>(count));
  // Stops at the first failed read, leaving the entries it did not reach unchanged.
  for (int32_t k = 0; k < count && r.ok(); ++k) r.String32(list[static_cast<size_t>(k)]);
}

// Works the same as ReadGrowingStrings, with new entries starting at 0.
void ReadGrowingInts(SaveSectionReader& r, std::vector<int32_t>& list) {
  int32_t count = 0;
  r.Count(count, INT32_MAX, 4);
  if (!r.ok()) return;
  if (list.size() < static_cast<size_t>(count)) list.resize(static_cast<size_t>(count), 0);
  for (int32_t k = 0; k < count && r.ok(); ++k) r.Int32(list[static_cast<size_t>(k)]);
}

}  // namespace

// Writes every field in one fixed order, and ReadGameSystemSave reads that order back behind its
// version checks. A new field is written here in the place where the reader expects it under a new
// version check.
bool WriteGameSystemSave(const Game_System& s) {
  SaveWriteByte(s.spareByte1);
  SaveWriteByte(s.spareByte2);
  WriteInts({s.playTimeSeconds, s.spareInt});
  WriteInts({SavedSoundNumber(s.currentBgm, 1), SavedSoundNumber(s.currentBgs, 2)});
  int32_t drawRateBits = 0;
  // The float draw rate is stored as its raw 32 bits, copied byte for byte. The reader skips it
  // and the frame-skip level, so loading keeps the running values of both.
  std::memcpy(&drawRateBits, &s.drawRate, sizeof drawRateBits);
  WriteInts({drawRateBits, s.frameSkipLevel});
  WriteInts({s.faceNumber, s.messageBoxX, s.messageBoxY, s.choiceBoxX, s.choiceBoxY, s.choiceConfirmSe,
             s.choiceCursorSe, s.choiceCancelSe, s.initialChoice});
  // The current, target and start tones, in that order, each element as 16 bits; the reader walks
  // the same three arrays in the same order.
  for (const auto* tone : {&s.toneCurrent, &s.toneTarget, &s.toneStart}) {
    for (int16_t v : *tone) SaveWriteInt16(v);
  }
  SaveWriteInt16(s.toneRemaining);
  SaveWriteInt16(s.toneDuration);
  for (int16_t v : s.flashColor) SaveWriteInt16(v);
  SaveWriteInt16(s.flashRemaining);
  SaveWriteInt16(s.flashDuration);
  WriteInts({s.baseFontSize, s.panoramaNumber, s.panoramaSpeedX, s.panoramaSpeedY, s.fogNumber, s.fogSpeedX,
             s.fogSpeedY, s.fogBlend, s.fogOpacity});
  SaveWriteByte(s.moveDuringEvents);
  SaveWriteInt16(s.playerShadowNumber);
  WriteInts({s.keyRepeatFirstWait, s.keyRepeatNextWait});
  for (int16_t v : {s.textWaitCursorX, s.textWaitCursorY, s.stringInputX, s.stringInputY}) SaveWriteInt16(v);
  WriteInts({s.textSpeed, s.pictureTextSpeed, s.textWaitFrames});
  SaveWriteByte(s.showChoiceWindow);
  SaveWriteInt32(s.scrollLock);
  WriteInts({s.textShadow, s.textMouseInput});
  WriteInts({s.transitionRule, s.transitionValue});
  SaveWriteByte(s.transitionFlag);
  // Counted lists are a 32-bit count followed by the items; the reader takes them with
  // ReadGrowingStrings and ReadGrowingInts.
  SaveWriteInt32(static_cast<int32_t>(s.partyGraphicNames.size()));
  for (const std::string& name : s.partyGraphicNames) SaveWriteString32(name);
  SaveWriteInt32(static_cast<int32_t>(s.followerShadowNumbers.size()));
  for (int32_t v : s.followerShadowNumbers) SaveWriteInt32(v);
  WriteInts({s.choiceCursorBlend, s.panoramaParallax, s.fogParallax, s.repeatConfirmKey, s.repeatCancelKey});
  WriteInts({s.confirmKeyCode, s.confirmPadBits, s.cancelKeyCode, s.cancelPadBits, s.subKeyCode, s.subPadBits});
  SaveWriteInt16(s.partySpacing);
  SaveWriteString16(s.messagePrefix);
  SaveWriteString16(s.messageSuffix);
  SaveWriteInt32(s.frameCounter);
  WriteInts({s.bgmVolumePercent, s.bgsVolumePercent, s.seVolumePercent});
  SaveWriteString16(s.currentBgmFile);
  for (int32_t v : s.bgmPlay) SaveWriteInt32(v);
  SaveWriteString16(s.currentBgsFile);
  for (int32_t v : s.bgsPlay) SaveWriteInt32(v);
  SaveWriteString16(s.panoramaFile);
  SaveWriteString16(s.fogFile);
  SaveWriteByte(s.mouseVisible);
  SaveWriteByte(s.partyLineUp);
  // spareString3 comes before spareString2 in the file, and the reader uses the same order.
  SaveWriteString16(s.spareString1);
  SaveWriteString16(s.spareString3);
  SaveWriteString16(s.spareString2);
  WriteInts({s.characterDrawOption, s.stringInputSmoothing, s.moveRouteOption, s.rubyFontSize, s.tileDrawMode,
             s.nextPictureNearest, s.fontThickness, s.smoothZoom, s.doNotSaveTiles});
  WriteInts({s.diagonalSpeedXPercent, s.diagonalSpeedYPercent, s.playerCenterOffsetX, s.playerCenterOffsetY});
  SaveWriteByte(s.povDirectionInput);
  SaveWriteByte(s.leftStickDirectionInput);
  // The hue types of layers 0 and 1 come before the two filter groups.
  WriteInts({s.tileRowOption, s.filtersOn, s.filterLayers[0].hueType, s.filterLayers[1].hueType});
  WriteFilterGroups(s);
  WriteInts({s.screenEffectOption, s.choiceMarginX, s.choiceMarginY, s.messageLanguage});
  SaveWriteString32(s.textOption);
  SaveWriteInt32(static_cast<int32_t>(s.fontFaceRequests.size()));
  for (const std::string& face : s.fontFaceRequests) SaveWriteString32(face);
  // One byte per key permission with no count, so reader and writer depend on the array keeping
  // its length.
  for (uint8_t v : s.keyInputPermissions) SaveWriteByte(v);
  SaveWriteInt32(s.padStandardMapping);
  return true;
}

// Reads fields in the writer's order. Each field added after the oldest layout is read only when
// From shows the file has it; otherwise the field keeps the value it had before the call.
bool ReadGameSystemSave(Game_System& s, bool live) {
  SaveSectionReader r;
  r.Byte(s.spareByte1).Byte(s.spareByte2).Int32(s.playTimeSeconds).Int32(s.spareInt);
  r.Int32(s.currentBgm).Int32(s.currentBgs);
  r.SkipInt32().SkipInt32();  // draw rate and frame-skip level stay as they are
  r.Int32(s.faceNumber).Int32(s.messageBoxX).Int32(s.messageBoxY).Int32(s.choiceBoxX).Int32(s.choiceBoxY);
  r.Int32(s.choiceConfirmSe).Int32(s.choiceCursorSe).Int32(s.choiceCancelSe).Int32(s.initialChoice);
  for (auto* tone : {&s.toneCurrent, &s.toneTarget, &s.toneStart}) {
    for (int16_t& v : *tone) r.Int16(v);
  }
  r.Int16(s.toneRemaining).Int16(s.toneDuration);
  for (int16_t& v : s.flashColor) r.Int16(v);
  r.Int16(s.flashRemaining).Int16(s.flashDuration);
  r.Int32(s.baseFontSize).Int32(s.panoramaNumber).Int32(s.panoramaSpeedX).Int32(s.panoramaSpeedY);
  r.Int32(s.fogNumber).Int32(s.fogSpeedX).Int32(s.fogSpeedY).Int32(s.fogBlend).Int32(s.fogOpacity);
  r.Byte(s.moveDuringEvents);
  r.Int16(s.playerShadowNumber).Int32(s.keyRepeatFirstWait).Int32(s.keyRepeatNextWait);
  r.Int16(s.textWaitCursorX).Int16(s.textWaitCursorY).Int16(s.stringInputX).Int16(s.stringInputY);
  r.Int32(s.textSpeed).Int32(s.pictureTextSpeed).Int32(s.textWaitFrames).Byte(s.showChoiceWindow);
  // Files up to version 96 hold one more 32-bit value here, which is read and dropped.
  if (gSaveVersion <= 96) r.SkipInt32();
  r.Int32(s.scrollLock);
  if (From(98)) r.Int32(s.textShadow).Int32(s.textMouseInput);
  if (From(100)) {
    r.Int32(s.transitionRule).Int32(s.transitionValue).Byte(s.transitionFlag);
    ReadGrowingStrings(r, s.partyGraphicNames);
    ReadGrowingInts(r, s.followerShadowNumbers);
    r.Int32(s.choiceCursorBlend).Int32(s.panoramaParallax).Int32(s.fogParallax);
    r.Int32(s.repeatConfirmKey).Int32(s.repeatCancelKey);
  }
  if (From(101)) {
    r.Int32(s.confirmKeyCode).Int32(s.confirmPadBits).Int32(s.cancelKeyCode).Int32(s.cancelPadBits);
    r.Int32(s.subKeyCode).Int32(s.subPadBits);
  }
  if (From(102)) r.Int16(s.partySpacing);
  if (From(103)) r.String16(s.messagePrefix).String16(s.messageSuffix);
  if (From(104)) r.Int32(s.frameCounter);
  if (From(106)) r.Int32(s.bgmVolumePercent).Int32(s.bgsVolumePercent).Int32(s.seVolumePercent);
  if (From(108)) {
    r.String16(s.currentBgmFile);
    for (int32_t& v : s.bgmPlay) r.Int32(v);
    r.String16(s.currentBgsFile);
    for (int32_t& v : s.bgsPlay) r.Int32(v);
  }
  if (From(109)) {
    r.String16(s.panoramaFile).String16(s.fogFile).Byte(s.mouseVisible);
    // The texts are converted and the pointer shown only if every read so far succeeded.
    if (r.ok()) {
      UpgradeOldText(s.panoramaFile);
      UpgradeOldText(s.fogFile);
      // Only a live read passes the saved pointer visibility to the platform.
      if (live) PlatformSetMouseVisible(s.mouseVisible);
    }
  }
  if (From(110)) r.Byte(s.partyLineUp);
  if (From(119)) {
    r.String16(s.spareString1).String16(s.spareString3).String16(s.spareString2);
    if (r.ok()) {
      UpgradeOldText(s.spareString1);
      UpgradeOldText(s.spareString3);
      UpgradeOldText(s.spareString2);
    }
  }
  // Versions with no check of their own add nothing to this section.
  if (From(121)) r.Int32(s.characterDrawOption);
  if (From(122)) r.Int32(s.stringInputSmoothing);
  if (From(124)) r.Int32(s.moveRouteOption);
  if (From(126)) r.Int32(s.rubyFontSize);
  if (From(128)) r.Int32(s.tileDrawMode);
  if (From(129)) r.Int32(s.nextPictureNearest).Int32(s.fontThickness);
  if (From(130)) r.Int32(s.smoothZoom);
  if (From(131)) r.Int32(s.doNotSaveTiles);
  if (From(132)) {
    r.Int32(s.diagonalSpeedXPercent).Int32(s.diagonalSpeedYPercent);
    r.Int32(s.playerCenterOffsetX).Int32(s.playerCenterOffsetY);
  }
  if (From(134)) r.Byte(s.povDirectionInput);
  if (From(136)) r.Byte(s.leftStickDirectionInput);
  if (From(137)) {
    r.Int32(s.tileRowOption).Int32(s.filtersOn).Int32(s.filterLayers[0].hueType).Int32(s.filterLayers[1].hueType);
    ReadFilterGroups(r, s);
    // A live read creates the filter screen when the file turns filters on and no filter screen
    // exists yet; it never removes one.
    if (r.ok() && live && s.filtersOn != 0 && !s.filterScreen) s.CreateFilterScreen();
  }
  if (From(138)) {
    r.Int32(s.screenEffectOption).Int32(s.choiceMarginX).Int32(s.choiceMarginY).Int32(s.messageLanguage);
    // A saved -1 leaves the message language alone; other values are clamped, so 5 becomes 1 and
    // -3 becomes 0.
    if (r.ok() && live && s.messageLanguage != -1) gMessageLanguage = std::clamp(s.messageLanguage, 0, 1);
    r.String32(s.textOption);
    ReadGrowingStrings(r, s.fontFaceRequests);
  }
  if (From(141)) {
    for (uint8_t& v : s.keyInputPermissions) r.Byte(v);
  }
  if (From(142)) r.Int32(s.padStandardMapping);
  return r.ok();
}

bool WriteGameVariablesSave(const Game_Variables& v) {
  // The value of NextRandom(1) goes first; a live ReadGameVariablesSave hands it back through
  // NextRandom(2, value).
  SaveWriteInt32(NextRandom(1));
  SaveWriteInt32(static_cast<int32_t>(v.mapSelfVariables.size()));
  for (const auto& map : v.mapSelfVariables) {
    SaveWriteInt32(static_cast<int32_t>(map.size()));
    for (const auto& event : map) {
      // Each event's list carries a one-byte length, while the map and event counts are 32 bits.
      uint8_t n = static_cast<uint8_t>(event.size());
      SaveWriteByte(n);
      for (uint8_t k = 0; k < n; ++k) SaveWriteInt32(event[k]);
    }
  }
  SaveWriteInt32(static_cast<int32_t>(v.variableSets.size()));
  for (const auto& set : v.variableSets) {
    SaveWriteInt32(static_cast<int32_t>(set.size()));
    for (int32_t value : set) SaveWriteInt32(value);
  }
  SaveWriteInt32(static_cast<int32_t>(v.stringVariables.size()));
  for (const std::string& text : v.stringVariables) SaveWriteString32(text);
  SaveWriteInt32(static_cast<int32_t>(v.commonSelfNumbers.size()));
  // One list per common event, each with a one-byte length; the string lists below use the same
  // layout.
  for (const auto& list : v.commonSelfNumbers) {
    uint8_t n = static_cast<uint8_t>(list.size());
    SaveWriteByte(n);
    for (uint8_t k = 0; k < n; ++k) SaveWriteInt32(list[k]);
  }
  SaveWriteInt32(static_cast<int32_t>(v.commonSelfStrings.size()));
  for (const auto& list : v.commonSelfStrings) {
    uint8_t n = static_cast<uint8_t>(list.size());
    SaveWriteByte(n);
    for (uint8_t k = 0; k < n; ++k) SaveWriteString32(list[k]);
  }
  return true;
}

namespace {

// Texts are read with String16 in files before kString32VariablesVersion and with String32 from it
// on; after a good read they pass through UpgradeOldText.
void ReadVariableText(SaveSectionReader& r, std::string& text) {
  if (gSaveVersion < kString32VariablesVersion)
    r.String16(text);
  else
    r.String32(text);
  if (r.ok()) UpgradeOldText(text);
}

// The number of common-event self lists after a file with `saved` lists.
size_t CommonSelfListCount(int32_t saved) {
  size_t events = gCommonEvents.size();
  return static_cast<size_t>(saved) < events ? events : static_cast<size_t>(saved);
}

}  // namespace

// Map self variables and the variable-set count take the file's counts exactly. Each set and the
// string variables grow but never shrink, and their unsaved tails are zeroed or emptied. Each self
// list table holds max(saved, common events) lists, and every list past the saved ones is reset to
// its full default.
bool ReadGameVariablesSave(Game_Variables& v, bool live) {
  SaveSectionReader r;
  // Bumped before anything is read, so it changes even when the read fails.
  v.layoutGeneration.Bump();
  int32_t randomState = 0;
  r.Int32(randomState);
  // A snapshot read takes in the value but leaves the random source untouched.
  if (r.ok() && live) NextRandom(2, randomState);

  int32_t maps = 0;
  r.Count(maps, INT32_MAX, 4);
  // On a refused or short count the read stops here: everything read so far stays, and later parts
  // keep their previous contents.
  if (!r.ok()) return false;
  v.mapSelfVariables.assign(static_cast<size_t>(maps), {});
  for (auto& map : v.mapSelfVariables) {
    int32_t events = 0;
    r.Count(events, INT32_MAX, 1);
    if (!r.ok()) return false;
    map.assign(static_cast<size_t>(events), {});
    for (auto& event : map) {
      uint8_t n = 0;
      r.Byte(n);
      if (!r.ok()) return false;
      event.assign(n, 0);
      for (int32_t& value : event) r.Int32(value);
    }
  }

  int32_t sets = 0;
  r.Count(sets, kMostVariableSets, 4);
  if (!r.ok()) return false;
  // The set count is exact: extra sets are dropped and missing ones are added empty.
  v.variableSets.resize(static_cast<size_t>(sets));
  for (auto& set : v.variableSets) {
    int32_t n = 0;
    r.Count(n, INT32_MAX, 4);
    if (!r.ok()) return false;
    // Example: a set holding 10 values, read from an entry of 6, keeps size 10, takes values 0..5
    // from the file and has 6..9 zeroed by the fill below.
    if (set.size() < static_cast<size_t>(n)) set.resize(static_cast<size_t>(n), 0);
    for (int32_t k = 0; k < n; ++k) r.Int32(set[static_cast<size_t>(k)]);
    std::fill(set.begin() + n, set.end(), 0);
  }

  int32_t strings = 0;
  r.Count(strings, INT32_MAX, 2);
  if (!r.ok()) return false;
  if (v.stringVariables.size() < static_cast<size_t>(strings)) v.stringVariables.resize(static_cast<size_t>(strings));
  for (int32_t k = 0; k < strings; ++k) ReadVariableText(r, v.stringVariables[static_cast<size_t>(k)]);
  if (!r.ok()) return false;
  // Entries past the saved count are emptied but kept, so the list never gets shorter.
  for (size_t k = static_cast<size_t>(strings); k < v.stringVariables.size(); ++k) v.stringVariables[k].clear();

  int32_t numberLists = 0;
  r.Count(numberLists, kMostCommonSelfLists, 1);
  if (!r.ok()) return false;
  v.commonSelfNumbers.resize(CommonSelfListCount(numberLists));
  // Every list from the saved count on is reset to kCommonSelfSlotCount zeros, whether it was just
  // added for the common events or was left over from before.
  for (size_t k = static_cast<size_t>(numberLists); k < v.commonSelfNumbers.size(); ++k) {
    v.commonSelfNumbers[k].assign(kCommonSelfSlotCount, 0);
  }
  for (int32_t k = 0; k < numberLists; ++k) {
    uint8_t n = 0;
    r.Byte(n);
    if (!r.ok()) return false;
    auto& list = v.commonSelfNumbers[static_cast<size_t>(k)];
    // The list takes the saved length n exactly, and all n values are then overwritten by the
    // reads.
    list.resize(n, 0);
    for (int32_t& value : list) r.Int32(value);
  }

  int32_t stringLists = 0;
  r.Count(stringLists, kMostCommonSelfLists, 1);
  if (!r.ok()) return false;
  v.commonSelfStrings.resize(CommonSelfListCount(stringLists));
  for (size_t k = static_cast<size_t>(stringLists); k < v.commonSelfStrings.size(); ++k) {
    // As for the number lists, with kCommonSelfStringCount empty texts each.
    v.commonSelfStrings[k].assign(kCommonSelfStringCount, std::string());
  }
  for (int32_t k = 0; k < stringLists; ++k) {
    uint8_t n = 0;
    r.Byte(n);
    if (!r.ok()) return false;
    auto& list = v.commonSelfStrings[static_cast<size_t>(k)];
    list.resize(n);
    for (std::string& text : list) ReadVariableText(r, text);
  }
  // The per-value reads inside lists are not checked one by one, so a failure in the last list
  // shows up only here.
  return r.ok();
}
