// The character the user steers, with five followers walking behind it.
// The live player is gPlayer; saved game states hold copies.
#pragma once

#include <cstdint>
#include <vector>

#include "world/game_character.h"

struct Game_Player : Game_Character {
  static constexpr int32_t kFollowerCount = 5;

  uint8_t movedThisFrame = 0;
  uint8_t formationMode = 0;
  int32_t formationDirection = 0;
  std::vector<Game_Character> followers;  // ids -3 .. -7

  // Id -2, isPlayer, slideOnBlock, the shadow from Game_System, no route
  // steps, five pass-through followers.
  Game_Player();
  // The field defaults only, for the live global before start-up builds it.
  explicit Game_Player(StaticInitTag tag) : Game_Character(tag) { isPlayer = 1; }

  // The per-frame update: inputPart 1 = the direction keys and the action
  // key; movePart 1 = movement, view, followers, routes and touch checks.
  void Update(int32_t inputPart, int32_t movePart);
  // Every follower stands on the player; the step history becomes 100
  // zeros.
  void GatherFollowers();
  // The followers' per-frame movement.
  void UpdateFollowers();
  // A step of the player: the direction the followers take in formation
  // mode, else the newest entry of the step history.
  void PushStep(int32_t direction) override;
  // Start checks. A kind table enables trigger kinds 0..4. Each is true
  // when it found an event (whether or not its start could be requested).
  bool CheckEventsAt(int32_t x, int32_t y, int32_t direction);
  bool CheckEventsHere(const uint8_t (&kinds)[5]);
  bool CheckEventsInFront(const uint8_t (&kinds)[5]);

  // The player's save section: its character record, the followers and
  // the trails. ReadSave keeps exactly five followers.
  bool WriteSave() const;
  bool ReadSave();

 private:
  bool InputAllowed();
  void ReadDirectionInput();
  void FollowView(int32_t qx0, int32_t qy0);
  void WrapPosition();
};

extern Game_Player gPlayer;

// The view follows a move of the player by (mx, my) quarter pixels, given
// the player's offsets (ex, ey) from the view in quarter pixels (raised by a
// map period while negative on a looping axis), unless the view is locked.
void FollowViewAfterMove(int64_t ex, int64_t ey, int64_t mx, int64_t my);

// Replaces gPlayer with a newly constructed player (every start of a game,
// and tests).
void RebuildPlayer();
