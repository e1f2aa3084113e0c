// The save sections of the saved system state and of the variable store,
// byte by byte in write order, with the readers that accept the layouts of
// older save format versions (gSaveVersion). Both writers only advance the
// position in the measuring pass.
//
// `live` is true when the section is read into the running game; a snapshot
// read (false) never touches anything outside the object: no mouse pointer,
// no message language, no filter screen, no random source.
#pragma once

struct Game_System;
struct Game_Variables;

// Always true.
bool WriteGameSystemSave(const Game_System& system);
// False at the first item past the buffer (gSaveReadOverflow set); items
// read before stay, items newer than the file's version keep their values.
bool ReadGameSystemSave(Game_System& system, bool live);

// Always true.
bool WriteGameVariablesSave(const Game_Variables& variables);
// False at the first item past the buffer (overflow set) or at a count the
// format refuses (overflow not set).
bool ReadGameVariablesSave(Game_Variables& variables, bool live);
