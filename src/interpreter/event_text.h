// Event texts expanded in the context of the event that runs them.
#pragma once

#include <string>

struct Game_Interpreter;

// `text` with its escapes expanded for the interpreter's common event, map
// and map event, with no options.
std::string ExpandForEvent(const Game_Interpreter& in, const std::string& text);
// The same with only the value escapes expanded, for texts used as names,
// paths or addresses.
std::string ExpandValuesForEvent(const Game_Interpreter& in, const std::string& text);
