// The values the error reporter depends on that later subsystems own, as the
// smallest seam until those subsystems exist: the reload flag (the frame
// update's), the main state word (the run state's) and the pending-save flush
// (the save system's). Each owner installs its own source here.
#pragma once

#include <cstdint>

// A reload of the game data is pending (set and served by the frame update).
extern uint8_t gReloadPending;

// Where ReportError reads the main state word (-1 quit, 0 reset, 1 running).
// Until the run state installs its own, the word reads 0: nothing runs yet,
// so reports are dropped, as during start-up.
using MainStateWordSource = int32_t (*)();
void SetMainStateWordSource(MainStateWordSource source);
int32_t CurrentMainStateWord();

// What ReportError runs first when asked to flush the pending saves (none
// until the save system installs FlushPendingSaves).
using PendingSavesFlusher = void (*)();
void SetPendingSavesFlusher(PendingSavesFlusher flusher);

// True while ReportError drops every report (a reload pending, or the main
// state word 0 or less).
bool ErrorReporterIsSilent();
