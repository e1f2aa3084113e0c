// What the error reporter depends on besides the run state: the pending-save
// flush, which the save system installs.
#pragma once

#include <cstdint>

// What ReportError runs first when asked to flush the pending saves (none
// until the save system installs FlushPendingSaves).
using PendingSavesFlusher = void (*)();
void SetPendingSavesFlusher(PendingSavesFlusher flusher);

// True while ReportError drops every report: a reload of the game data is
// pending (gGameRunState.reloadPending), or the main state word
// (gGameRunState.mainState) is 0 or less, as during start-up.
bool ErrorReporterIsSilent();
