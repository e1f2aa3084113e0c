// The main scene: one object built by start-up and kept for the whole run.
// It owns the drawing records of the map scene, the message and choice
// windows, the frame-timing fields of the frame loop and the handlers of
// the main state word. RunFrames is the frame loop; UpdateFrame is one
// frame of the game (frame_update.cpp); PerformTransfer moves the player to
// a pending place (place_transfer.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "app/draw_order.h"
#include "presentation/choice_window.h"
#include "presentation/message_window.h"
#include "state/shell_values.h"  // gLoadAbort
#include "world/character_sprite.h"
#include "world/map_far_view.h"
#include "world/map_renderer.h"

struct Game_Character;

// When above 0, the frame loop ends the run (main state word -1) once this
// many frames have run since the program started (VARN_FRAMES; start-up
// parses it). 0 = no limit.
extern int32_t gFrameLimit;
// Frames run by the frame loop since the program started.
extern int64_t gFramesRun;

// Frame update globals of the shell.
// Set by a live load or a test-play reload: the next frame update serves the
// reload branch first.
extern uint8_t gClearAfterReload;  // clear and show the screen after a reload
extern uint8_t gAfterLoadUpdate;   // set around the map update of the reload branch
extern uint8_t gDrawSkipRequest;   // skip drawing this frame
extern uint8_t gTransitionOnly;    // draw only the transition
extern uint8_t gDebugWindowDirty;  // refresh the debug window after the frame
extern int32_t gScreenSmoothing;   // basic-data setting byte 18: filter of the final draws
extern int64_t gDrawDuration;      // microseconds the last drawing took

struct Game_Scene {
  using StateHandler = void (Game_Scene::*)();

  // Drawing records of the map scene.
  CharacterSprite playerSprite;
  std::vector<CharacterSprite> followerSprites;
  MapRenderer mapRenderer;
  FarViewLayer panorama{false};
  FarViewLayer fog{true};
  std::vector<CharacterSprite> eventSprites;
  DrawOrder drawOrder;
  // The message and choice windows (gMessageWindow and gChoiceWindow point
  // to them while the scene lives).
  Game_MessageWindow messageWindow;
  Game_ChoiceWindow choiceWindow;

  // Frame timing, decided by the frame loop and the frame update.
  uint8_t drawThisFrame = 0;
  float drawRateSum = 0.0f;
  int32_t reservedTiming = -1;
  int32_t frameStartMs = 0;
  int32_t framePeriodMs = 16;
  int32_t nominalPeriodMs = 16;
  int32_t threePeriodsMs = 49;
  std::array<int32_t, 3> frameDurationsMs = {16, 16, 16};  // newest first
  int64_t frameStartUs = 0;
  uint8_t drewLastFrame = 0;

  // Handlers of the main state word: [0] reset, [1] running.
  std::array<StateHandler, 2> stateHandlers = {&Game_Scene::OnResetState, &Game_Scene::OnRunningState};

  // Builds the records (drawRateSum from gGameSystem's draw rate), then Reset.
  Game_Scene();
  // Unlinks the characters from the scene's sprites, the renderer from the
  // run state and the panorama and fog records from the globals.
  ~Game_Scene();
  Game_Scene(const Game_Scene&) = delete;
  Game_Scene& operator=(const Game_Scene&) = delete;

  // Rebuilds the drawing records from the live game objects (player,
  // followers, map events) and links the panorama and fog records.
  void Reset();
  // The window images, the mask screen made and disabled (every outer pass).
  void ReloadWindowImages();
  // Closes the message window and the choice window.
  void CloseWindows();
  // The frame loop: runs frames while the main state word is 1.
  void RunFrames();
  // One frame: reload, updates in the data version's order, drawing.
  void UpdateFrame();
  // Carries out the pending place transfer.
  void PerformTransfer();
  // The map scene drawing: panorama, tiles and characters in row order, fog
  // (game_scene_draw.cpp).
  void DrawMap();

  // State handlers: 0 does nothing, 1 runs the frame loop.
  void OnResetState() {}
  void OnRunningState() { RunFrames(); }

  // Calls the handler of a main state word (0 or 1; others do nothing).
  void RunStateHandler(int32_t mainState) {
    if (mainState >= 0 && mainState < static_cast<int32_t>(stateHandlers.size())) (this->*stateHandlers[mainState])();
  }
};
