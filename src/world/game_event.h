// One map event at run time: a character built from a map file's event,
// showing the look of its active page, moving by that page's settings and
// running that page's commands when started (in the main interpreter
// through its start request, or in its own interpreter for a parallel
// page). Trigger kinds: 0 action key, 1 auto-start, 2 parallel, 3 player
// touch, 4 event touch.
#pragma once

#include <cstdint>
#include <vector>

#include "data/game_data/event_command.h"
#include "data/game_data/map_file.h"
#include "state/game_interpreter.h"
#include "world/game_character.h"

struct Game_Event : Game_Character {
  int32_t mapId = 0;
  // Empty, or the one interpreter of a parallel page.
  std::vector<Game_Interpreter> interpreters;
  int32_t activePage = -1;    // index into mapEvent.pages; -1 none
  int32_t previousPage = -1;  // page whose look was applied last; -1 none
  EventPage page;             // copy of the active page
  int32_t trigger = 0;
  uint8_t startRequest = 0;
  MapEvent mapEvent;
  std::vector<EventCommand> commands;  // the active page's commands
  int32_t eraseRemaining = -1;
  int32_t eraseFrames = -1;  // -1 = no fade-out erase under way
  int32_t eraseStartOpacity = 0;

  // Placed on the event's cell, offset by page 0's start options, then
  // RefreshPage(0).
  Game_Event(int32_t mapId, MapEvent ev);

  // Chooses the highest page whose conditions hold and applies it;
  // keepCommands 1 applies look and movement only.
  void RefreshPage(int32_t keepCommands) override;
  // The per-frame update.
  void Update();

  // Has commands and no fade-out erase under way.
  bool CanStart() const { return !commands.empty() && eraseFrames == -1; }
  // Invisible or pass-through, and its own place passes the tile test.
  bool CanBeWalkedOver() const;
  // This event tries to enter precise (x, y): an event-touch page starts
  // when the player is within the page's touch range there.
  void CheckTouchPlayerAt(int32_t x, int32_t y);
  // Start requests of auto-start pages and of event-touch pages that
  // overlap the player.
  void CheckStartConditions();

  // A step of its autonomous movement: first checks whether the step
  // touches the player, then the plain step.
  void AutonomousStep(int32_t direction, uint8_t turn) override;
  // A map event of gMap's list tells the map's occupancy index.
  void NotePositionChanged() override;

 private:
  void ApplyPageLook(int32_t n);
  void ClearLook();
};
