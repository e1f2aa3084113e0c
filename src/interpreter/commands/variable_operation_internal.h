// Shared between the files of the variable operation command.
#pragma once

#include <cstdint>

#include "interpreter/commands/variable_operation.h"

// The string form for a target t that denotes a string (outside a range):
// joins the texts Y (and Z with the + calculation) and stores them.
void RunVariableStringOperation(Game_Interpreter& in, const VariableOperationArgs& args, int32_t target);
