// Reading and changing single variables of save files without loading them
// into the game, through the save cache's snapshots. A write changes the
// snapshot at once and marks the file pending; FlushPendingSaves writes
// every pending file (once per frame, before save and load commands, from
// an error report and at exit).
//
// IDs that depend on the running event (1,100,000..1,199,999 and
// 1,600,000..1,699,999) mean nothing in a save file and are refused; the
// string operations refuse only the second range.
#pragma once

#include <cstdint>
#include <string>

int32_t ReadSaveVariable(int32_t slot, int32_t id, const std::string& name);
std::string ReadSaveStringVariable(int32_t slot, int32_t id, const std::string& name);
void WriteSaveVariable(int32_t slot, int32_t id, int32_t value, const std::string& name);
void WriteSaveStringVariable(int32_t slot, int32_t id, const std::string& value, const std::string& name);

// Writes every pending snapshot (failures are silent) and empties the
// pending list. Asked for while a save is being written or read, it waits
// until that operation is over. Always true.
bool FlushPendingSaves();
