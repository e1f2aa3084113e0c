/*
 * Defines the shell's own globals with their starting values, and ConstructProgramGlobals, which
 * puts every global that start-up relies on into a known state. It sets the plain numeric settings
 * first, because constructors that run later read them (the screen size, the cell size). It then
 * resets the archive layer and clears the texts, lists and indexes. Next it replaces the variable
 * store, databases, common events, map, player, system state, run state and sound manager, and it
 * empties the caches last. Every step resets rather than adds, so a second call leaves the same
 * state as the first.
 */
#include "app/program_globals.h"

#include "app/game_scene.h"
#include "catalogue/message_catalogue.h"
#include "data/archive/archive_file_access.h"
#include "data/database/database.h"
#include "data/database/database_indexes.h"
#include "data/error_report.h"
#include "data/files/game_paths.h"
#include "data/game_data/common_event.h"
#include "data/game_data/game_basic_data.h"
#include "download/download_state.h"
#include "input/replay_log.h"
#include "interpreter/commands/world_commands.h"
#include "presentation/font_cache.h"
#include "presentation/game_pictures.h"
#include "presentation/graphic_cache.h"
#include "presentation/picture_image_cache.h"
#include "presentation/screen_mask.h"
#include "sound/midi_library.h"
#include "sound/sound_manager.h"
#include "state/game_system.h"
#include "state/game_variables.h"
#include "state/main_state.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "world/game_map.h"
#include "world/game_player.h"
#include "world/save_cache.h"

std::string gCommandLine;
std::vector<std::string> gCommandArguments;
std::string gSystemLanguageName;
std::vector<std::string> gPrivateFonts;
std::vector<std::string> gPreloadedArchives;
// ConstructProgramGlobals assigns this same text again, so a different default has to be written
// in both places.
std::string gArchiveExtension = ".varn";

// These initial values match what SetPlainSettings assigns, so the settings read the same before
// and after ConstructProgramGlobals runs.
int32_t gScreenShotFlag = 1;
int32_t gF12Reset = 1;
int32_t gDisplayNumber = 0;
int32_t gOldDirectXUse = 0;
int32_t gSelectedTextToClipBoardF2 = 0;

std::array<int32_t, 4> gMonitorRect = {0, 0, 0, 0};
int32_t gRunInBackgroundSetting = 0;
uint8_t gFrameSkipApplied = 0;
uint8_t gGameIniRead = 0;
uint8_t gGameStarted = 0;

namespace {

// Settings that have no constructor: in force before any object is built,
// since the objects' constructors read them (the screen size, the cell size).
void SetPlainSettings() {
  gWindowModeFlag = 1;
  gSEandBGM = 3;
  gScreenShotFlag = gF12Reset = gClipBoardUse = 1;
  gSoftModeFlag = gFrameSkipSetting = gDisplayNumber = gOldDirectXUse = 0;
  gMainTextToClipBoard = gSelectedTextToClipBoardF2 = 0;
  gFrameSpeed = 1;
  gTileSize = 32;
  gPixelScale = 1;
  gScreenWidth = 640;
  gScreenHeight = 480;
  gMessageLanguage = 1;
  gTestPlay = 0;
  gTestOptions = 0;
  gResetReason = kResetNone;
  gMidiLoaded = 0;
  gProgramVersion = 0;
  gMonitorRect = {0, 0, 0, 0};
  gDebugWindowOpen = 0;
  gWindowMaximized = 0;
  gTitleInfoMode = kTitleBarRebuildNormal;
  gRunInBackgroundSetting = 0;
  gFrameSkipApplied = 0;
  gGameIniRead = 0;
  gGameStarted = 0;
  gFrameLimit = 0;
  gDbErrorFlag = 0;
}

}  // namespace

void ConstructProgramGlobals() {
  SetPlainSettings();
  // The data-file layer as at program start: plain folders, no archive
  // settings, nothing open.
  ResetArchiveLayer();

  gGameFolder.clear();
  gDataFolder.clear();
  gPrivateFonts.clear();
  gCommandLine.clear();
  gCommandArguments.clear();
  gSystemLanguageName.clear();
  gProxy.clear();
  gProxyPort.clear();
  gPreloadedArchives.clear();
  gCommonEventNameIndex.clear();
  gImportedCommonEventIndex.clear();
  // Each element of these index arrays is emptied in place, and the arrays keep their size.
  for (auto& index : gDbTypeNameIndex) index.clear();
  for (auto& list : gDbDataNameIndex) list.clear();
  for (auto& list : gDbItemNameIndex) list.clear();
  gVariableDbInitialRowCounts.clear();
  gVariableDbItemClasses.clear();
  gVariableDbItemDefaults.clear();
  gDebugText.clear();
  ResetReplayLog();
  RebuildGameVariables();
  gDataFolderName = "Data/";
  gArchiveExtension = ".varn";
  ReleaseGraphicCache();
  gGameBasicData.SetDefaults();
  // Assigning a fresh Database drops whatever was loaded before. The kinds are set right after
  // (system 2, user 0). The variable database keeps the default kind here, and each outer loop
  // pass sets it to 1 before loading it.
  gSystemDatabase = Database();
  gUserDatabase = Database();
  gVariableDatabase = Database();
  gSystemDatabase.kind = 2;
  gUserDatabase.kind = 0;
  // Emptying the list first means that no entry from an earlier run survives the resize to one
  // entry.
  gCommonEvents.clear();
  ResizeCommonEvents(1);
  RebuildMap();
  RebuildPlayer();
  RebuildGameSystem();
  ResetRunState();
  RebuildSoundManager();
  gBgmBaseVolume = gBgsBaseVolume = gSoundFileVolume = 100;
  gMidiPaused = 0;
  ClearFontCacheLists();
  gPictures.Clear(false);
  ClearPictureImageCache();
  ResetScreenMask();
  ResetDownloadState();
  ResetSaveCache();
  ResetOffMapWarning();
}
