// One figure on the map: the player, a follower or a map event. Positions
// are in precise coordinates (half cells) and quarter pixels: a character
// at precise (x, y) covers the half cells x..x+1 by y..y+1 and stands in
// row y+1; at rest quarterX = 2 x gTileSize x x + 4 x offsetX.
//
// Identifiers: map events use their map-file id (0 or more), the player is
// -2, followers 1..5 are -3..-7.
//
// A plain value record: copies and moves take every field, both routes and
// all lists. `sprite` is a non-owning back link that drawing sets; the
// character never follows it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "data/game_data/move_route.h"
#include "state/run_state.h"

struct CharacterSprite;

// Set by the frame update around the first map update after a saved game
// was loaded: page refreshes then keep the look restored from the save.
extern uint8_t gKeepLoadedLook;

struct Game_Character {
  std::string graphicName;  // "" = none (then drawn only through tileGraphic)
  int32_t id = -2;
  int32_t x = 0;  // precise position, half cells
  int32_t y = 0;
  int32_t quarterX = 0;  // drawn position, quarter pixels
  int32_t quarterY = 0;
  int32_t tileGraphic = -1;  // -1 = drawn from graphicName; n >= 0 = chip n
  int16_t opacity = 255;
  int16_t blendKind = 0;  // 0 normal, 1 additive, 2 subtractive, 3 multiplicative
  int16_t direction = 2;  // numeric-pad digit
  int16_t pattern = 1;
  int16_t basePattern = 1;
  int16_t pageDirection = 2;
  int16_t chipLayout = 0;  // 0 normal, 1 "T", 2 "TX", -1 "$"
  uint8_t forcedRoute = 0;
  uint8_t passThrough = 0;
  uint8_t isPlayer = 0;
  uint8_t eightDirectionChips = 0;
  int16_t moveType = 0;        // 0 fixed, 1 custom route, 2 random, 3 approach
  int16_t moveSpeed = 3;       // speed-table index 0..6
  int16_t animationSpeed = 2;  // animation-table index 0..6
  int16_t moveFrequency = 6;
  int16_t animationPhase = 0;
  int16_t animationBase = 1;
  int32_t stopCounter = 0;  // 1/60 s standing since the last step or turn
  int32_t jumpCounter = 0;
  int32_t jumpPeak = 0;
  int32_t waitFrames = 0;
  int32_t directionBeforeEvent = 0;  // 0 = none
  MoveRoute route;
  MoveRoute savedRoute;
  int16_t routeIndex = 0;
  int16_t savedRouteIndex = 0;
  uint8_t walkAnimation = 1;
  uint8_t stepAnimation = 0;
  uint8_t directionFixed = 0;
  uint8_t drawOnTop = 0;
  uint8_t eventRunning = 0;
  int32_t moveUnit = 1;  // half cells per step: 1 or 2
  uint8_t tall = 0;
  uint8_t slideOnBlock = 0;
  uint8_t slideThisStep = 0;
  int16_t loadedShadow = -1;
  uint8_t erased = 0;
  uint8_t isFollower = 0;
  uint8_t stepsChanged = 0;
  uint8_t moving = 0;
  uint8_t movingLastFrame = 0;
  int32_t height = 0;  // pixels the figure is raised
  std::vector<int32_t> savedInts;
  int32_t cellWidth = 0;
  int32_t cellHeight = 0;
  int32_t flashColour = 0;
  int32_t flashDuration = 1;
  int32_t flashRemaining = 0;
  int32_t shakeAmplitudeX = 0;
  int32_t shakeAmplitudeY = 0;
  int32_t shakeCount = 0;
  int32_t shakeHalfPeriod = 1;
  int32_t shakeCounter = 0;
  int32_t drawOffsetX = 0;
  int32_t drawOffsetY = 0;
  int32_t blinkColour = 0;
  int32_t blinkPeriod = 0;
  int32_t blinkPhase = 0;
  int32_t blinkMode = 0;
  int32_t lastStepDirection = 0;
  uint8_t movingTwoFramesAgo = 0;
  std::vector<uint8_t> characterBytes = std::vector<uint8_t>(1, 0);  // [0] shadow number, 255 none
  std::vector<int32_t> stepHistory;                                  // newest first
  int32_t opacityShiftTarget = 0;
  int32_t opacityShiftStart = 0;
  int32_t opacityShiftRemaining = 0;
  int32_t opacityShiftFrames = 0;
  std::vector<std::string> overlayGraphics;  // slots 1..5, trailing empty ones removed
  int32_t fixedCell = 0;
  int32_t alwaysAnimate = 0;
  int32_t overlaysChanged = 0;
  uint8_t maskMode = 0;
  CharacterSprite* sprite = nullptr;
  int32_t offsetX = 0;  // pixels inside the half cell
  int32_t offsetY = 0;
  int32_t pixelMoved = 0;
  int32_t crossedHalfCell = 0;
  int32_t requestedPixelsX = 0;
  int32_t requestedPixelsY = 0;
  int32_t donePixelsX = 0;
  int32_t donePixelsY = 0;
  int32_t donePixelsXLast = 0;
  int32_t donePixelsXBefore = 0;
  int32_t donePixelsYLast = 0;
  int32_t donePixelsYBefore = 0;
  std::vector<int32_t> pixelTrackX;  // newest first
  std::vector<int32_t> pixelTrackY;
  uint8_t pixelTrackChanged = 0;
  double animationTimer = 0.0;

  // The defaults (id -2), SetGraphic(""), then ApplyGameSettings.
  Game_Character();
  // The field defaults only, for live globals before start-up builds them.
  explicit Game_Character(StaticInitTag) {}
  virtual ~Game_Character() = default;
  Game_Character(const Game_Character&) = default;
  Game_Character(Game_Character&&) = default;
  Game_Character& operator=(const Game_Character&) = default;
  Game_Character& operator=(Game_Character&&) = default;

  // tall, moveUnit, the standing pattern and eightDirectionChips from the
  // basic data's setting bytes 9, 8, 7 and 1.
  void ApplyGameSettings();

  // Places the character: unit 0 = cells, 1 = precise half cells. A place
  // past the map's right or bottom edge is reported and pulled onto it.
  void SetPosition(int32_t x, int32_t y, int32_t unit);

  // Screen positions in game pixels: ScreenX the centre, ScreenY the bottom
  // edge with jump arc and height, ScreenBaseY the base line without them.
  int32_t ScreenX(bool wrapNegative) const;
  int32_t ScreenY(bool wrapNegative) const;
  int32_t ScreenBaseY() const;

  // Sets graphicName and chipLayout (refused on an erased map event).
  void SetGraphic(const std::string& name);
  // Sets overlay slot 1..5 (clamped), refused like SetGraphic.
  void SetOverlayGraphic(const std::string& name, int32_t slot);

  // --- Movement. A step changes the precise position and the facing at
  // once; the drawn position follows in Update.

  // May the character, standing at precise (x, y), take one step of
  // moveUnit half cells in `direction` (1..9; 0 = no displacement, the
  // landing test of jumps)? Tiles, map events and the player.
  bool IsPassable(int32_t x, int32_t y, int32_t direction);
  // One-step moves; `turn` faces the direction even when blocked.
  void MoveDown(uint8_t turn);
  void MoveLeft(uint8_t turn);
  void MoveRight(uint8_t turn);
  void MoveUp(uint8_t turn);
  void MoveDownLeft(uint8_t turn);
  void MoveDownRight(uint8_t turn);
  void MoveUpLeft(uint8_t turn);
  void MoveUpRight(uint8_t turn);
  // The one-step move of a numeric-pad direction; 0, 5 and others nothing.
  void MoveInDirection(int32_t direction, uint8_t turn);
  // A one-step move of the character's autonomous movement (a map event's
  // move type: its route, random and approach moves). The plain step here;
  // a map event first checks whether the step touches the player.
  virtual void AutonomousStep(int32_t direction, uint8_t turn) { MoveInDirection(direction, turn); }
  // How a composite move or a route runner takes its one-step moves:
  // MoveInDirection, or AutonomousStep for autonomous movement.
  using StepFunction = void (Game_Character::*)(int32_t direction, uint8_t turn);
  // Turns (nothing while the direction is fixed).
  void TurnRight();
  void TurnLeft();
  // Faces the player (the player's cell rounded by its pixel offset; the
  // shortest way on looping axes), unless the direction is fixed or the two
  // stand on one cell; diagonals within a 1:3 ratio only with
  // eight-direction chips.
  void TurnTowardPlayer();
  void TurnAwayFromPlayer();
  // Faces the angle of (dx, dy) in eight sectors; eight-direction chips only.
  void FaceAngle(int32_t dx, int32_t dy);
  // Composite moves. The random and pursuit moves draw NextRandom in a
  // fixed order. `step` takes the random, pursuit and forward moves' steps.
  void MoveRandom(StepFunction step = &Game_Character::MoveInDirection);
  void MoveTowardPlayer(StepFunction step = &Game_Character::MoveInDirection);
  // A step in the facing direction (1..9 but 5), without turning.
  void MoveForward(StepFunction step = &Game_Character::MoveInDirection);
  void MoveAwayFromPlayer();
  // Toward a character (byCharacter: a = event id, -2 player, -3..-7
  // followers) or the cell (a, b); false when there is no target or it is
  // reached already.
  bool MoveToward(bool byCharacter, int32_t a, int32_t b);
  void StepBackward();
  // A jump by dx, dy move units.
  void Jump(int32_t dx, int32_t dy);
  // A move by pixels that stops at what blocks it.
  void MoveByPixels(int32_t dx, int32_t dy);
  // Records a step the character took: the player keeps it for its
  // followers (Game_Player); nothing for other characters.
  virtual void PushStep(int32_t direction) {}

  // --- Per frame.
  // Drawn position toward the precise one, jump, animation, effects,
  // route wait, and a forced route of a character other than the player.
  void Update();
  // One frame of movement at the character's speed.
  void UpdateMove();
  // Runs `route` for this frame with plain steps: forced routes, the
  // player's own route and the move-route command. Waits while the
  // character jumps or moves, unless the route no-wait switch is set.
  void UpdateMoveRoute();
  // Runs `route` for this frame as autonomous movement (a map event's move
  // type 1): only at rest, whatever the no-wait switch, its steps through
  // AutonomousStep, and a common-event self variable reported where a step
  // uses one.
  void UpdateAutonomousRoute();
  // Reports route arguments that cannot work; changes nothing.
  void CheckMoveRoute();

  // Between cells: the drawn position differs from the precise one (also
  // stored in `moving`).
  bool IsMoving();
  bool IsJumping() const { return jumpCounter > 0; }
  // No graphic file and no tile graphic.
  bool IsInvisible() const { return graphicName.empty() && tileGraphic == -1; }

  // The character record of a save file, through the save buffer. ReadSave
  // takes the rows the file's save version has; false when the data runs
  // out (fields read so far stay).
  bool WriteSave() const;
  bool ReadSave();

  // Chooses and applies the active page of a map event; nothing here.
  virtual void RefreshPage(int32_t keepCommands) {}

  // After a change of position: a map event of gMap's list refiles itself
  // in the map's occupancy index; other characters are not filed.
  virtual void NotePositionChanged() {}

 private:
  void MoveTowardBy(StepFunction step, int32_t targetX, int32_t targetY);
  void StraightStep(int32_t direction, uint8_t turn);
  void DiagonalStep(int32_t direction, uint8_t turn);
  bool IsPassableOnce(int32_t x, int32_t y, int32_t direction);
  void ClearOffsetsAfterStep(int32_t horizontal, int32_t vertical);
};

// The displacement of a step of `unit` half cells in a numeric-pad direction.
constexpr int32_t StepDeltaX(int32_t d, int32_t unit) {
  if (d == 3 || d == 6 || d == 9) return unit;
  if (d == 1 || d == 4 || d == 7) return -unit;
  return 0;
}
constexpr int32_t StepDeltaY(int32_t d, int32_t unit) {
  if (d == 1 || d == 2 || d == 3) return unit;
  if (d == 7 || d == 8 || d == 9) return -unit;
  return 0;
}

// No blocking map event covers the half cell (x, y).
bool IsCellClearOfMapEvents(int32_t x, int32_t y);

// d, or d - 2 size or d + 2 size on a looping axis when strictly shorter
// (half cells).
int32_t ShortestDistance(int32_t d, bool looping, int32_t size);
