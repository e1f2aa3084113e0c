#include "app/run_game.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "app/command_line.h"
#include "app/environment_settings.h"
#include "app/frame_clock.h"
#include "app/frame_steps.h"
#include "app/game_ini.h"
#include "app/game_scene.h"
#include "app/program_globals.h"
#include "app/shell_services.h"
#include "app/shutdown.h"
#include "app/startup.h"
#include "catalogue/message_catalogue.h"
#include "data/database/database.h"
#include "data/database/database_indexes.h"
#include "data/files/game_paths.h"
#include "data/game_data/common_event.h"
#include "data/game_data/game_basic_data.h"
#include "data/game_data/tileset.h"
#include "input/input_state.h"
#include "input/replay_log.h"
#include "interpreter/speedup.h"
#include "platform/backends/backend.h"
#include "platform/backends/desktop.h"
#include "platform/platform.h"
#include "platform/terminal.h"
#include "presentation/font_cache.h"
#include "presentation/game_pictures.h"
#include "presentation/graphic_cache.h"
#include "presentation/screen_mask.h"
#include "sound/sound_manager.h"
#include "state/game_system.h"
#include "state/game_variables.h"
#include "state/main_state.h"
#include "state/random_source.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "state/system_variables.h"
#include "world/game_character.h"
#include "world/game_map.h"
#include "world/game_player.h"
#include "world/save_cache.h"
#include "world/save_variables.h"
#include "world/saving.h"

namespace {

// Every image, mask and picture let go of for a new pass; the transition
// graphics and the scene's window images are made again.
void ReleaseEveryGraphic(Game_Scene* scene) {
  PlatformSetDrawTarget(-2);
  ReleaseGraphicCache();
  PlatformDeleteAllImages(0);
  PlatformDeleteAllSoftImages();
  ClearScreenMasks();
  gGameRunState.CreateTransitionGraphs();
  gPictures.Clear(true);
  if (scene) scene->ReloadWindowImages();
}

// Lets go of the characters the scene's sprites draw, while they still
// exist: the pass replaces the player, its followers and the map events.
void DetachSceneSprites(Game_Scene& scene) {
  auto detach = [](CharacterSprite& sprite) {
    if (sprite.owner && sprite.owner->sprite == &sprite) sprite.owner->sprite = nullptr;
    sprite.owner = nullptr;
  };
  detach(scene.playerSprite);
  for (CharacterSprite& sprite : scene.followerSprites) detach(sprite);
  for (CharacterSprite& sprite : scene.eventSprites) detach(sprite);
}

void LoadBasicDataAgain() {
  if (gGameBasicData.Load(gGameFolder + gDataFolderName + "BasicData/" + "Game.dat", 0) == 0) {
    gGameBasicData.Load(gGameFolder + "Game.dat", 1);
  }
  if (!gSystemLanguageName.empty() && gSystemLanguageName != "Japanese") gMessageLanguage = 1;
  gScreenSmoothing = gGameBasicData.SmoothScaling();
  PlatformSetRunInBackground(gGameBasicData.RunInBackground());
  gRunInBackgroundSetting = gGameBasicData.RunInBackground();
  PlatformSetMouseVisible(gGameSystem.mouseVisible);
}

// Every pass starts from an empty list; a game whose common events do not
// load cannot run (the loader has shown why).
void LoadCommonEventsAgain() {
  gCommonEvents.clear();
  if (!ReloadCommonEvents()) ShutdownGame(1);
}

void ResetSound() {
  for (int32_t kind = 0; kind < 3; ++kind) PlaySound(kind, -1, 0, 0, -1);
  for (int32_t i = 0; i < 3; ++i) UpdateSounds();
  PlatformDeleteAllSounds(0);
  RebuildSoundManager();
  SizeSoundTables();
  UpdateSounds();
}

void RestartReplayLog() {
  if (!gReplayPlaying) {
    gReplayLog = ReplayLog();
  } else if (!gReplayLog.values.empty()) {
    NextRandom(2, gReplayLog.values.front());
  }
}

void RebuildLiveObjects() {
  RebuildGameVariables();
  RebuildGameSystem();
  RebuildPlayer();
  gPlayer.SetGraphic(gGameBasicData.PlayerGraphic());
  RebuildMap();
  gPictures = Game_Pictures();
  gPictures.Clear(false);
  ResetInputState();
  gGameVariables.system = &gGameSystem;
  for (int32_t n = 1; n <= 4; ++n) SetSystemVariable(gGameVariables, n, -1);
  gPlayer.ApplyGameSettings();
}

void ApplyFrameSkip() {
  gFrameSkipSetting = std::clamp(gFrameSkipSetting, 0, 2);
  gGameSystem.frameSkipLevel = gFrameSkipSetting;
  static constexpr float kDrawRates[3] = {1.0f, 0.5f, 0.25f};
  gGameSystem.drawRate = kDrawRates[gFrameSkipSetting];
  gFrameSkipApplied = 1;
}

// The start map and cell from the System Database; the first frame update
// carries out this transfer, since there is no current map.
void SetStartTransfer() {
  gGameRunState.mainState = kMainRunning;
  gMap.mapId = -1;
  gGameRunState.transferPending = 0;
  gGameRunState.transferTarget = {gSystemDatabase.GetNumber(7, 0, 0), gSystemDatabase.GetNumber(7, 0, 1) * 2,
                                  gSystemDatabase.GetNumber(7, 0, 2) * 2};
}

// Leaves the state loop: the scene goes, the pending saves are written, and
// a closed window ends the program at once.
void LeaveStateLoop(std::unique_ptr<Game_Scene>& scene) {
  scene.reset();
  FlushPendingSaves();
  if (PlatformIsCloseRequested(0)) ShutdownGame(0);
}

}  // namespace

int32_t SpareSoundStart(int32_t kind) {
  // A missing type counts -1 rows.
  return gSystemDatabase.GetDataCount(kind + 1) - 10;
}

void RunOuterLoopPass(bool& firstPass) {
  LoadBasicDataAgain();
  LoadCommonEventsAgain();
  SetStartupTitle(2);
  ResetSound();
  gLoadAbort = 0;
  RestartReplayLog();
  if (!firstPass || gTestPlay) LoadDatabases(false);
  firstPass = false;
  SetUpFonts();
  LoadIcons();
  gGameRunState.CreateTransitionGraphs();
  // The fresh run state keeps the reload request of the reset that led here.
  const uint8_t reloadPending = gGameRunState.reloadPending;
  ResetRunState();
  gGameRunState.reloadPending = reloadPending;
  for (int32_t kind = 0; kind < 3; ++kind) {
    gSoundSpareStart[static_cast<size_t>(kind)] = SpareSoundStart(kind);
    gSoundSpareCursor[static_cast<size_t>(kind)] = 0;
  }
  gVariableDatabase = Database();
  gVariableDatabase.kind = 1;
  gVariableDatabase.Load("BasicData/CDataBase");
  RebuildLiveObjects();
  ApplyFrameSkip();
  ResetSaveCache();
  SetStartTransfer();
  gGameRunState.CreateTransitionGraphs();
  LoadTileSets(gMap.tileSets);
  if (gTestPlay) {
    BuildDatabaseNameIndexes();
    gTitleInfoMode = kTitleBarInfoLine;
  } else {
    gTitleInfoMode = kTitleBarRebuildNormal;
  }
  SetStartupTitle(3);
  OptimizeCommonEvents();
  SetStartupTitle(4);
  gGameSystem.mainInterpreter.Start(1);
  LinkDatabases();
}

bool RunGame(const std::vector<std::string>& arguments) {
  std::unique_ptr<Game_Scene> scene;
  if (!StartUp(arguments, scene)) return false;
  bool firstPass = true;
  for (;;) {
    ReleaseEveryGraphic(scene.get());
    DetachSceneSprites(*scene);
    RunOuterLoopPass(firstPass);
    // A quit signal during start-up or the first pass (a box it showed, or
    // a long load) ends the start there.
    if (!gGameStarted && PlatformQuitSignalArrived()) return false;
    gGameStarted = 1;
    scene->Reset();
    for (;;) {
      if (PlatformProcessMessages() != 0) {
        LeaveStateLoop(scene);
        return true;
      }
      scene->RunStateHandler(gGameRunState.mainState);
      if (gGameRunState.mainState == kMainResetToTitle) {
        gGameRunState.reloadPending = 1;
        break;
      }
      if (gGameRunState.mainState == kMainQuit) {
        LeaveStateLoop(scene);
        return true;
      }
    }
  }
}

int32_t RunProgram(const std::vector<std::string>& arguments) {
  // "--help", "--version", words the command line does not know and
  // settings that cannot take their values are answered before anything
  // starts.
  const CommandLineReading reading = ReadCommandLine(arguments);
  if (reading.help || reading.version) {
    const std::string text = reading.help ? UsageText() : VersionLine() + "\n";
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    return 0;
  }
  if (!reading.problem.empty()) {
    PlatformPrintLine(reading.problem);
    std::fprintf(stderr, "\n%s", UsageText().c_str());
    std::fflush(stderr);
    return 2;
  }
  if (const std::string problem = EnvironmentProblem(); !problem.empty()) {
    PlatformPrintLine(problem);
    return 2;
  }
  try {
    PlatformChooseBackend();
    if (const std::string problem = PlatformStartSoundFile(); !problem.empty()) {
      PlatformPrintLine(problem);
      return 2;
    }
    PlatformCatchQuitSignals();
    ConstructProgramGlobals();
    InstallShellServices();
    const bool started = RunGame(arguments);
    // A failed start, or a game the player ended because of an error it
    // reported, ends with status 1.
    ShutdownGame(started && !gGameRunState.quitForError ? 0 : 1);
  } catch (const ProgramEnd& end) {
    // A start that a loader ended at once (not through ShutdownGame) leaves
    // the game folder as it found it, too.
    if (StartFailed(end.exitCode)) PutBackGameIniAsFound();
    // Every handle goes while the platform still stands (a failure that ends
    // the program skips the orderly shutdown); the records that still name
    // some release nothing more when they go.
    PlatformEnd();
    return end.exitCode;
  }
}
