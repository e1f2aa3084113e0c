// What the map and its characters need from work that other parts of the
// program provide (the interpreter's frame update and trigger check, the
// load road, the common-event indexes). Each is a hook with a placeholder
// that the owning subsystem replaces at start-up with its real operation;
// tests install their own. Passing nullptr restores the placeholder.
#pragma once

#include <cstdint>

struct CommonEventRunner;
struct Game_Interpreter;

// One frame of an interpreter (Game_Interpreter::Update). Placeholder: nothing.
using InterpreterUpdater = void (*)(Game_Interpreter& interpreter);
void SetInterpreterUpdater(InterpreterUpdater hook);
void UpdateInterpreter(Game_Interpreter& interpreter);

// Starts or stops a runner's interpreter by its common event's trigger
// (CheckCommonEventTrigger). Placeholder: nothing.
using CommonEventTriggerCheck = void (*)(CommonEventRunner& runner);
void SetCommonEventTriggerCheck(CommonEventTriggerCheck hook);
void CheckCommonEventTrigger(CommonEventRunner& runner);

// Whether a save was loaded during this frame's event updates (gLoadAbort):
// the map update then stops at once. Placeholder: false.
using LoadAbortQuery = bool (*)();
void SetLoadAbortQuery(LoadAbortQuery hook);
bool LoadAbortRequested();

// The location of the running event that error reports name
// (gCurrentMapEvent, gCurrentCommonEvent, gCurrentLine of the interpreter).
// A page refresh publishes its map event around the route check and puts
// the previous location back. The dispatcher publishes it before every
// command, so it is a plain store.
struct EventLocation {
  int32_t mapEvent = -1;
  int32_t commonEvent = -1;
  int32_t line = -1;
};
extern EventLocation gEventLocation;
inline EventLocation GetEventLocation() { return gEventLocation; }
inline void PublishEventLocation(const EventLocation& location) { gEventLocation = location; }

// The test-play reload's steps that belong to the interpreter and the outer
// loop: emptying the record of imported common-event files and the
// common-event name index, rebuilding that index from gCommonEvents, and the
// speed-up pass over the common events. Placeholders: nothing.
struct ReloadSeams {
  void (*ClearImportedCommonEventIndex)() = nullptr;
  void (*ClearCommonEventNameIndex)() = nullptr;
  void (*RebuildCommonEventNameIndex)() = nullptr;
  void (*OptimizeCommonEvents)() = nullptr;
};
void SetReloadSeams(const ReloadSeams& seams);
const ReloadSeams& GetReloadSeams();
