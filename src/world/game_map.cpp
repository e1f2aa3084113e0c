// Game_Map: construction, reset, map loading with the map settings of the
// System Database, the tile-layer reload, the map's music and the refresh
// of event pages.
#include "world/game_map.h"

#include <climits>
#include <utility>

#include "data/database/database.h"
#include "data/game_data/common_event.h"
#include "sound/sound_manager.h"
#include "state/game_system.h"
#include "state/game_variables.h"
#include "state/main_state.h"
#include "state/run_state.h"
#include "world/event_runner.h"

Game_Map gMap;

namespace {

// System Database type 0: one row of map settings per map number.
constexpr int32_t kMapSettingsType = 0;
constexpr int32_t kItemFileName = 0;
constexpr int32_t kItemBgm = 1;
constexpr int32_t kItemBgs = 2;
constexpr int32_t kItemLoop = 3;
constexpr int32_t kItemPanorama = 4;
constexpr int32_t kItemBgmText = 5;
constexpr int32_t kItemBgsText = 6;
constexpr int32_t kItemPanoramaText = 7;
// A setting naming its sound or panorama by the text item.
constexpr int32_t kByText = -3;
// PlaySoundFile's answer when nothing more is to be done.
constexpr int32_t kNothingToPlay = -10;

int32_t MapSettingsItemCount() { return gSystemDatabase.GetItemCount(kMapSettingsType); }

int32_t MapSetting(int32_t mapId, int32_t item) { return gSystemDatabase.GetNumber(kMapSettingsType, mapId, item); }

std::string MapSettingText(int32_t mapId, int32_t item) {
  return gSystemDatabase.GetString(kMapSettingsType, mapId, item);
}

// A decimal integer as the panorama lines hold it: leading blanks skipped,
// an optional sign, then digits up to the first other character; 0 without
// digits. Values beyond 32 bits saturate.
int32_t ParseLeadingInt(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\v' ||
                             text[i] == '\f' || text[i] == '\r')) {
    ++i;
  }
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > int64_t{INT32_MAX} + 1) value = int64_t{INT32_MAX} + 1;
  }
  if (negative) value = -value;
  if (value > INT32_MAX) value = INT32_MAX;
  return static_cast<int32_t>(value);
}

// The panorama given as text: file name, speed x, speed y and parallax
// divisor, one a line. Missing lines read as 0.
void ApplyPanoramaText(std::string text) {
  std::string cleaned;
  cleaned.reserve(text.size());
  for (char c : text) {
    if (c != '\r') cleaned.push_back(c);
  }
  Game_System& sys = gGameSystem;
  sys.panoramaNumber = -2;
  if (cleaned.empty()) {
    sys.panoramaFile.clear();
    sys.panoramaSpeedX = sys.panoramaSpeedY = sys.panoramaParallax = 0;
  } else {
    std::vector<std::string> lines;
    size_t start = 0;
    while (lines.size() < 4) {
      const size_t end = cleaned.find('\n', start);
      lines.push_back(cleaned.substr(start, end == std::string::npos ? std::string::npos : end - start));
      if (end == std::string::npos) break;
      start = end + 1;
    }
    lines.resize(4);
    sys.panoramaFile = lines[0];
    sys.panoramaSpeedX = ParseLeadingInt(lines[1]);
    sys.panoramaSpeedY = ParseLeadingInt(lines[2]);
    sys.panoramaParallax = ParseLeadingInt(lines[3]);
  }
  if (sys.panoramaFile.empty()) sys.panoramaNumber = -1;
  gGameRunState.panoramaReloadPending = sys.panoramaFile.empty() ? 0 : 1;
}

// One kind of the map's music: kind 0 BGM (items 1 and 5), 1 BGS (2 and 6).
void PlayMapSound(int32_t mapId, int32_t kind) {
  const int32_t idItem = kind == 0 ? kItemBgm : kItemBgs;
  const int32_t textItem = kind == 0 ? kItemBgmText : kItemBgsText;
  const int32_t v = MapSetting(mapId, idItem);
  int32_t& baseVolume = kind == 0 ? gBgmBaseVolume : gBgsBaseVolume;
  int32_t applied = baseVolume;
  if (v == kByText && MapSettingsItemCount() > textItem) {
    const int32_t result = PlaySoundFile(kind, 5, 0, 100, 100, 0, MapSettingText(mapId, textItem));
    // After "nothing to do" the sound playing goes on, for the BGS as for
    // the BGM.
    if (result != kNothingToPlay) PlaySound(kind, result, 5, 0, -1);
    applied = gSoundFileVolume;
    baseVolume = applied;
  } else if (v >= -1) {
    PlaySound(kind, v, 5, 0, -1);
    applied = baseVolume;
  }
  SettleMapVolume(kind, applied);
  (kind == 0 ? gGameSystem.bgmPlay : gGameSystem.bgsPlay)[0] = applied;
}

}  // namespace

Game_Map::Game_Map() { Reset(); }

void RebuildMap() { gMap = Game_Map(); }

void Game_Map::Reset() {
  mapId = -1;
  scrollX = scrollY = 0;
  zoomTargetX = zoomStartX = zoomTargetY = zoomStartY = 0;
  zoomFrames = zoomRemaining = zoomCurrentX = zoomCurrentY = 0;
  zoomTarget = zoomStart = zoomCurrent = 100;
  refreshEventsRequest = 0;
  frameCounter = 0;
  shakeAmplitudeX = shakeSpeedX = shakeAmplitudeY = shakeSpeedY = 0;
  shakeDurationX = shakeDurationY = shakeOffsetX = shakeOffsetY = 0;
  shakeDirectionX = shakeDirectionY = 0;
  events.clear();
  InvalidateOccupancy();
  commonEventRunners.clear();
  reservedValues.clear();
}

void Game_Map::LoadMap(int32_t id) {
  mapId = id;
  MapData loaded;
  if (!LoadMapFile(loaded, MapSettingText(id, kItemFileName))) {
    gGameRunState.QuitForError();
    return;
  }
  mapData = std::move(loaded);

  const int32_t setNumber = mapData.header.tileSet;
  if (setNumber >= 0 && static_cast<size_t>(setNumber) < tileSets.size()) {
    tileSet = tileSets[static_cast<size_t>(setNumber)];
  } else {
    tileSet = TileSet();
  }
  baseTileImage = tileSet.imageNames[0];
  for (size_t i = 1; i < tileSet.imageNames.size(); ++i) autotileImages[i - 1] = tileSet.imageNames[i];
  SetChipFlags(tileSet.chipFlags);
  chipFlagsLoaded = chipFlags_;
  chipTags = tileSet.chipTags;

  scrollX = scrollY = 0;
  refreshEventsRequest = 0;

  events.clear();
  InvalidateOccupancy();
  events.reserve(mapData.events.size());
  for (const MapEvent& ev : mapData.events) events.emplace_back(mapId, ev);

  if (commonEventRunners.empty()) {
    for (size_t n = 0; n < gCommonEvents.size(); ++n) {
      const int32_t trigger = gCommonEvents[n].condition & 0x0F;
      if (trigger != 2 && trigger != 3) continue;
      CommonEventRunner runner;
      runner.commonEvent = static_cast<int32_t>(n);
      CheckCommonEventTrigger(runner);
      commonEventRunners.push_back(std::move(runner));
    }
  }

  scrollDirectionX = scrollDirectionY = 0;
  scrollRemainingX = scrollRemainingY = 0;
  scrollStepX = scrollStepY = 4;

  const int32_t items = MapSettingsItemCount();
  if (items > kItemPanorama) {
    const int32_t v = MapSetting(id, kItemPanorama);
    if (v >= -1) {
      gGameSystem.panoramaNumber = v;
    } else if (v == kByText && items > kItemPanoramaText) {
      ApplyPanoramaText(MapSettingText(id, kItemPanoramaText));
    }
  }

  loopHorizontal = loopVertical = 0;
  const int32_t loop = MapSetting(id, kItemLoop);
  if (loop == 1 || loop == 3) loopHorizontal = 1;
  if (loop == 2 || loop == 3) loopVertical = 1;

  eventNameIndex.clear();
  for (const MapEvent& ev : mapData.events) eventNameIndex[ev.name] = ev.id;
}

void Game_Map::ReloadTileLayers(int32_t id) {
  mapId = id;
  MapData fresh;
  if (!LoadMapFile(fresh, MapSettingText(id, kItemFileName))) {
    gGameRunState.QuitForError();
    return;
  }
  // The tile queries read the layers by the header's size, so a file whose
  // size changed brings its size along with its layers.
  mapData.header.width = fresh.header.width;
  mapData.header.height = fresh.header.height;
  mapData.tileLayers = std::move(fresh.tileLayers);
}

void Game_Map::PlayMapSounds() {
  PlayMapSound(mapId, 0);
  PlayMapSound(mapId, 1);
}

void Game_Map::RefreshEvents() {
  if (mapId >= 0) {
    gGameVariables.mapOverride = mapId;  // the page conditions read this map's self variables
    for (Game_Event& ev : events) ev.RefreshPage(0);
    for (CommonEventRunner& runner : commonEventRunners) CheckCommonEventTrigger(runner);
  }
  refreshEventsRequest = 0;
}
