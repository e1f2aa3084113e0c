// One frame of the game (Game_Scene::UpdateFrame): a pending reload, every
// per-frame update in the order of the data's version, then the drawing of
// the whole screen on frames the frame loop chose.
#include <algorithm>
#include <cstdint>

#include "app/debug_window.h"
#include "app/frame_steps.h"
#include "app/game_scene.h"
#include "app/title_bar.h"
#include "data/database/database.h"
#include "data/database/database_indexes.h"
#include "data/game_data/common_event.h"
#include "data/game_data/game_basic_data.h"
#include "download/download_state.h"
#include "interpreter/commands/string_input.h"
#include "platform/platform.h"
#include "presentation/graphic_cache.h"
#include "presentation/picture_draw.h"
#include "presentation/picture_image_cache.h"
#include "presentation/picture_range.h"
#include "sound/sound_manager.h"
#include "state/game_system.h"
#include "state/game_variables.h"
#include "state/main_state.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "world/event_runner.h"
#include "world/game_character.h"
#include "world/game_map.h"
#include "world/game_player.h"
#include "world/reload_game_data.h"
#include "world/save_variables.h"
#include "world/saving.h"

namespace {

// A live load keeps the interpreters it replaced until the frame's
// interpreter run has unwound; they are freed here.
void RunEndOfFrameInterpreterWork() {
  NoteFrameStep("RunEndOfFrameInterpreterWork");
  ReleaseInterpretersReplacedByLoad();
}

constexpr int32_t kFrameCounterPeriod = 10000000;
// An id that no sound request equals, so that the restored sounds start
// afresh.
constexpr int32_t kNoSoundId = -100;
constexpr int32_t kSoundByFileName = -3;

void PlayRestoredSound(int32_t kind, int32_t id) { PlaySound(kind, id, 20, 0, -1); }

// A BGM (kind 0) or BGS (kind 1) played by file name is put back into the
// first spare row of its System Database type; returns the id to play.
int32_t RestoreSoundByFileName(int32_t kind, int32_t id, const std::string& fileName,
                               const std::array<int32_t, 3>& numbers) {
  const int32_t spareStart = gSoundSpareStart[kind];
  if (id != kSoundByFileName && id < spareStart) return id;
  if (fileName.empty() || spareStart < 0) return -1;
  const int32_t type = kind + 1;
  gSystemDatabase.SetString(type, spareStart, 0, fileName);
  for (int32_t item = 1; item <= 3; ++item) gSystemDatabase.SetNumber(type, spareStart, item, numbers[item - 1]);
  LoadNamedSound(kind, spareStart, fileName);
  ++gSoundSpareCursor[kind];
  return spareStart;
}

void RestoreBackgroundSounds() {
  const int32_t bgm = gGameSystem.currentBgm;
  const int32_t bgs = gGameSystem.currentBgs;
  gGameSystem.currentBgm = kNoSoundId;
  gGameSystem.currentBgs = kNoSoundId;
  const int32_t bgmId = RestoreSoundByFileName(0, bgm, gGameSystem.currentBgmFile, gGameSystem.bgmPlay);
  const int32_t bgsId = RestoreSoundByFileName(1, bgs, gGameSystem.currentBgsFile, gGameSystem.bgsPlay);
  PlayRestoredSound(0, bgmId);
  PlayRestoredSound(1, bgsId);
}

// After a reset to the title or a loaded game.
void ServeReload(Game_Scene& scene) {
  gGameRunState.stringInputOpen = 0;
  gGameSystem.keyboardInputResult = -1;
  NoteFrameStep("Game_ChoiceWindow::Close");
  scene.choiceWindow.Close();
  NoteFrameStep("ReleaseGraphicCache");
  ReleaseGraphicCache();
  scene.Reset();
  NoteFrameStep("Game_ChoiceWindow::LoadCursorImage");
  scene.choiceWindow.LoadCursorImage();
  NoteFrameStep("Game_MessageWindow::Close");
  scene.messageWindow.Close();
  NoteFrameStep("Game_MessageWindow::LoadWindowImage");
  scene.messageWindow.LoadWindowImage();
  gGameRunState.reloadPending = 0;
  gLoadAbort = 0;
  RestoreBackgroundSounds();

  LinkDatabases();
  // A file that fails to load leaves the previous common events in place.
  ReloadCommonEventsAfterLoad();

  if (gGameRunState.reloadTilesAfterLoad) gMap.ReloadTileLayers(gMap.mapId);
  gGameSystem.mainInterpreter.Start(1);
  gAfterLoadUpdate = 1;
  gKeepLoadedLook = 1;
  NoteFrameStep("Game_Map::Update");
  gMap.Update();
  gKeepLoadedLook = 0;
  gAfterLoadUpdate = 0;
  if (gClearAfterReload) {
    PlatformClearDrawTargetAll();
    PlatformFlipScreen();
    gClearAfterReload = 0;
  }
}

// Each runner that holds an interpreter: an idle one is pointed at its
// common event's commands again; then it runs one frame.
void UpdateCommonEventRunners() {
  NoteFrameStep("CommonEventRunners");
  // Indexes are checked on every pass: a runner's event may change the list.
  for (size_t i = 0; i < gMap.commonEventRunners.size(); ++i) {
    CommonEventRunner& runner = gMap.commonEventRunners[i];
    if (runner.interpreters.empty()) continue;
    Game_Interpreter& interpreter = runner.interpreters.front();
    if (interpreter.IsIdle()) {
      const int32_t number = runner.commonEvent;
      if (number < 0 || static_cast<size_t>(number) >= gCommonEvents.size()) continue;
      interpreter.Reset();
      interpreter.mapId = gMap.mapId;
      interpreter.mapEvent = -1;
      interpreter.commonEvent = number;
      interpreter.BeginCommands(&gCommonEvents[static_cast<size_t>(number)].commands);
    }
    UpdateInterpreter(interpreter);
  }
}

void UpdateMainInterpreter() {
  NoteFrameStep("Game_Interpreter::Update");
  UpdateInterpreter(gGameSystem.mainInterpreter);
}

void UpdateMap() {
  NoteFrameStep("Game_Map::Update");
  gMap.Update();
}

bool FrameAborted() {
  return gLoadAbort != 0 || gGameRunState.reloadPending != 0 || gGameRunState.mainState == kMainQuit;
}

// The transfer, the windows, pictures, sounds, the transition countdown
// and the timers: the part of the frame that both step orders share.
void UpdateWindowsAndEffects(Game_Scene& scene) {
  if (gGameRunState.transferPending) scene.PerformTransfer();
  NoteFrameStep("Game_ChoiceWindow::Update");
  scene.choiceWindow.Update();
  NoteFrameStep("Game_MessageWindow::Update");
  scene.messageWindow.Update();
  NoteFrameStep("UpdatePictures");
  UpdatePictures();
  NoteFrameStep("UpdateSounds");
  UpdateSounds();
  NoteFrameStep("TransitionCountdown");
  gGameRunState.CountDownTransition();
  if (PlatformIsWindowActive()) gGameRunState.ClipCursorToWindow(-1);
  NoteFrameStep("Game_System::UpdateTimers");
  gGameSystem.UpdateTimers();
}

void ScrollFarViews(Game_Scene& scene) {
  NoteFrameStep("Panorama::Scroll");
  scene.panorama.Scroll();
  NoteFrameStep("Fog::Scroll");
  scene.fog.Scroll();
}

// The player's move step (move = 1) and input step (input = 1).
void UpdatePlayer(int32_t input, int32_t move) {
  if (input != 0 && move != 0) {
    NoteFrameStep("Game_Player::Update(1,1)");
  } else {
    NoteFrameStep(input != 0 ? "Game_Player::Update(1,0)" : "Game_Player::Update(0,1)");
  }
  gPlayer.Update(input, move);
}

// Returns false when the frame ends early (a load, a reload or the end).
bool RunUpdates(Game_Scene& scene) {
  if (gDataVersion > 230) {
    UpdateMap();
    UpdatePlayer(0, 1);
    ScrollFarViews(scene);
    NoteFrameStep("PollDownload");
    PollDownload();
    UpdateMainInterpreter();
    UpdateCommonEventRunners();
    RunEndOfFrameInterpreterWork();
    if (FrameAborted()) return false;
    UpdatePlayer(1, 0);
    UpdateWindowsAndEffects(scene);
  } else {
    UpdateMap();
    UpdateMainInterpreter();
    UpdateCommonEventRunners();
    RunEndOfFrameInterpreterWork();
    if (FrameAborted()) return false;
    UpdatePlayer(1, 1);
    UpdateWindowsAndEffects(scene);
    ScrollFarViews(scene);
    NoteFrameStep("PollDownload");
    PollDownload();
  }
  return true;
}

// A filled box of one colour channel triple with each channel clamped.
uint32_t ClampedColor(const std::array<int16_t, 3>& rgb) {
  auto c = [](int32_t v) { return std::clamp(v, 0, 255); };
  return PlatformGetColorCode(c(rgb[0]), c(rgb[1]), c(rgb[2]));
}

void DrawFrame(Game_Scene& scene) {
  scene.drewLastFrame = 1;
  const int64_t drawStart = PlatformGetTimeUs();
  gGameSystem.ApplyScreenFilter(0);
  PlatformClearDrawTarget(nullptr);
  scene.drawRateSum = 0.0f;
  PlatformSetDrawFilter(0);

  if (gTransitionOnly) {
    gGameRunState.DrawTransition();
  } else {
    const auto& tone = gGameSystem.toneCurrent;
    if (!(tone[0] > 0 && tone[1] > 0 && tone[2] > 0)) {
      auto channel = [](int16_t v) { return v > 0 ? 255 : 255 + v; };
      PlatformSetDrawBrightness(channel(tone[0]), channel(tone[1]), channel(tone[2]));
    }
    if (gGameSystem.mapSceneLive) {
      scene.DrawMap();
    } else {
      NoteFrameStep("FrozenScreen");
      PlatformSetBlendMode(0, 255);
      PlatformDrawImage(0, 0, gGameRunState.frozenScreen.get(), 0);
    }
    gGameSystem.ApplyColorTone(true, false, nullptr);
    PlatformSetDrawBrightness(255, 255, 255);
    PlatformSetDrawFilter(gScreenSmoothing);
    PlatformSetBlendMode(2, 255);
    PlatformDrawBox(0, 0, 1, 1, PlatformGetColorCode(0, 0, 0), 1);
    PlatformSetBlendMode(0, 255);
    gGameSystem.ApplyScreenFilter(1);
    if (gGameSystem.TakeScreenshot(1) == 1) {
      NoteFrameStep("ReloadPictureImageFile");
      ReloadPictureImageFile("<MAP_SCREENSHOT>");
    }
    NoteFrameStep("DrawPictureLayer(0)");
    DrawPictureLayer(0);
    PlatformSetDrawBrightness(255, 255, 255);
    NoteFrameStep("Game_MessageWindow::Draw");
    scene.messageWindow.Draw();
    NoteFrameStep("Game_ChoiceWindow::Draw");
    scene.choiceWindow.Draw();
    NoteFrameStep("DrawPictureLayer(1)");
    DrawPictureLayer(1);
    PlatformSetDrawFilter(0);
    if (gGameSystem.flashRemaining > 0) {
      NoteFrameStep("Flash");
      const int32_t duration = gGameSystem.flashDuration > 0 ? gGameSystem.flashDuration : 1;
      const int32_t alpha = std::clamp(gGameSystem.flashRemaining * 255 / duration, 0, 255);
      PlatformSetBlendMode(1, alpha);
      PlatformSetDrawBrightness(255, 255, 255);
      PlatformDrawBox(0, 0, gScreenWidth, gScreenHeight, ClampedColor(gGameSystem.flashColor), 1);
      PlatformSetBlendMode(0, 255);
    }
    NoteFrameStep("DrawTransition");
    gGameRunState.DrawTransition();
  }
  NoteFrameStep("DrawStringInput");
  DrawStringInputs();
  NoteFrameStep("UpdateTitleBar");
  UpdateTitleBar();
  gGameSystem.ApplyScreenFilter(2);
  gGameRunState.characterGraphicsDirty = 0;
  gDrawDuration = PlatformGetTimeUs() - drawStart;
}

}  // namespace

void Game_Scene::UpdateFrame() {
  if (gMap.mapId == -1) PerformTransfer();
  if (gGameRunState.mainState == kMainQuit) return;
  if (gGameRunState.reloadPending) ServeReload(*this);

  gGameSystem.frameCounter = (gGameSystem.frameCounter + 1) % kFrameCounterPeriod;
  if (gGameRunState.mapRedraw) {
    gGameRunState.mapRedraw = 0;
    NoteFrameStep("MapRenderer::RebuildChipPriorities");
    mapRenderer.RebuildChipPriorities();
    if (gGameSystem.tileDrawMode == 1) mapRenderer.LoadTilesetImages();
  }

  if (!RunUpdates(*this)) return;

  NoteFrameStep("FlushPendingSaves");
  FlushPendingSaves();
  auto& starts = gGameRunState.frameStartTimes;
  starts[0] = PlatformGetTimeUs() - starts[0];

  // Quarter pixels to pixels, truncating towards zero.
  mapRenderer.originX = gMap.scrollX / 4;
  mapRenderer.originY = gMap.scrollY / 4;

  if (gGameRunState.characterGraphicsDirty) {
    const size_t n = std::min(eventSprites.size(), gMap.events.size());
    for (size_t i = 0; i < n; ++i) eventSprites[i].LoadChip();
  }

  drewLastFrame = 0;
  if (drawThisFrame && !gDrawSkipRequest) DrawFrame(*this);
  if (gDebugWindowDirty) RefreshDebugWindow();
}
