// The command families the dispatcher hands codes to, and the result each
// handler gives back to it.
#pragma once

#include <cstdint>

struct Game_Interpreter;

// How a handler ends: the dispatcher goes on with the next line
// (Continue), or returns 1 (Done) or 0 (NotDone: the command runs again
// next frame) to the frame update.
enum class CommandResult : uint8_t { NotDone = 0, Done = 1, Continue = 2 };

// Families whose handlers are still to come; each does nothing yet and
// ends the way its commands end (given as `kind`).
CommandResult RunVariableCommand(Game_Interpreter& in, int32_t code, CommandResult kind);
CommandResult RunStringCommand(Game_Interpreter& in, int32_t code, CommandResult kind);
CommandResult RunInputCommand(Game_Interpreter& in, int32_t code, CommandResult kind);
CommandResult RunMapCommand(Game_Interpreter& in, int32_t code, CommandResult kind);
CommandResult RunSystemCommand(Game_Interpreter& in, int32_t code, CommandResult kind);
CommandResult RunCallCommand(Game_Interpreter& in, int32_t code, CommandResult kind);
CommandResult RunSaveCommand(Game_Interpreter& in, int32_t code, CommandResult kind);
CommandResult RunDatabaseCommand(Game_Interpreter& in, int32_t code, CommandResult kind);
// The message (101), choices (102), debug-text (106) and clear-debug-text
// (107) commands.
CommandResult RunMessageCommand(Game_Interpreter& in, int32_t code);
// The special text command (10001): restart, create folder, save the
// screen, copy a file, map image settings.
CommandResult RunSpecialTextCommand(Game_Interpreter& in);
// The screen-effect commands: colour tone and flash (151), execute
// transition (162; NotDone while a transition runs) and effect (290).
CommandResult RunScreenCommand(Game_Interpreter& in, int32_t code, CommandResult kind);
// The picture command (150): show, move, erase, delay reset.
CommandResult RunPictureCommand(Game_Interpreter& in);
// The prepared forms the common-event speed-up pass writes.
CommandResult RunFastCommand(Game_Interpreter& in, int32_t code, CommandResult kind);

// The download, party and scroll commands (codes 260, 270, 281).
CommandResult RunDownloadCommand(Game_Interpreter& in);
CommandResult RunPartyOperation(Game_Interpreter& in);
CommandResult RunScrollCommand(Game_Interpreter& in);

// Branches, loops and labels (source forms).
CommandResult RunBranchCommand(Game_Interpreter& in, int32_t code);
