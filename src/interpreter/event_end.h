// The end of a running event.
#pragma once

struct Game_Interpreter;

// Ends the running event (Game_Interpreter::EndEvent). At the end of an
// event the main interpreter ran at depth 0, unless a reload is pending,
// the map event it ran turns back: its turn toward the player at the start
// is undone (when its turned byte is set: cleared and, unless its direction
// is fixed, the saved direction restored when that is not 0) and the
// interpreter forgets it (mapEvent -1). An event no longer on the map is
// kept.
void FinishEvent(Game_Interpreter& in);
