// Where an event error happened, read from the running interpreters: the
// location line of a report (the shell's error sink hands it to the
// reporter) and the chain of calling events.
#pragma once

#include <cstdint>
#include <string>

struct Game_Interpreter;

// "Process mark:[" with the running interpreter's map event, common event
// and line (the published gEventLocation when none runs), and, when it was
// called by another event, the chain of its callers.
std::string RunningEventLocationText();

// The chain of calling events as text, one entry per interpreter ("Ev12  line3",
// "Common5 line0"): with outward set from `interpreter` out to the outermost
// caller (" <- " between entries), else from the outermost caller inward
// along the first children (" -> "); each separator is followed by CR LF.
// Empty for a null interpreter.
std::string InterpreterChainText(const Game_Interpreter* interpreter, uint8_t outward);
