// Test play: takes up the game data that the author changed while the game
// runs (common events, the system and user Databases, tilesets) and loads
// the current map again from its file, keeping the view where it was.
#pragma once

// Works on the live objects; the variables, pictures, the player and
// Game_System (apart from the panorama number) keep their state. A common
// event file that cannot be read ends the game (main state word -1).
void ReloadGameData();

// After a saved game was loaded in test play: the common events read again
// (a file that fails to load keeps those read before) and prepared to run.
void ReloadCommonEventsAfterLoad();
