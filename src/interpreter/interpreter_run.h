// Running an interpreter: its frame, the dispatch of its commands and the
// commands that steer the run itself (event calls, key input, branches,
// loops and labels). The interpreter record and its life are the state
// floor's (state/game_interpreter.h).
#pragma once

#include <cstdint>

struct Game_Interpreter;

// Commands (and frame passes) one frame may run, counted across every
// interpreter; past it the frame stops and the runaway is reported.
inline constexpr int32_t kFrameCommandLimit = 5000000;

// One frame of the interpreter.
void RunInterpreterFrame(Game_Interpreter& in);
// Runs commands until one hands back: 1 = the current command finished,
// 0 = it runs again next frame.
uint8_t DispatchCommands(Game_Interpreter& in);
// The main interpreter takes the next event to run when idle.
void StartNextEvent(Game_Interpreter& in);

// Event calls (codes 210 and 300) and the end of the game (175).
// CallEvent and LoadCommonFile always finish (1); EndGame never returns.
uint8_t CallEvent(Game_Interpreter& in);
uint8_t LoadCommonFile(Game_Interpreter& in);
[[noreturn]] void EndGame(Game_Interpreter& in);
// Calls common event `n` (an existing number) with the current command's
// option word, arguments and return target: the arguments go into the
// callee's self variables, a new child runs it, and the return value is
// arranged. A caller deeper than Game_Interpreter::kMaxCallDepth is refused
// with a report (the common-file command's report when `fromCommonFile`).
void CallCommonEvent(Game_Interpreter& in, int32_t n, bool fromCommonFile);

// Key-input commands: reading an input source into a variable (always
// finishes: 1), the wait's check once a frame, simulated input and the
// key-input permissions.
uint8_t KeyInput(Game_Interpreter& in);
void WaitForKeyInput(Game_Interpreter& in);
void SimulateInput(Game_Interpreter& in);
void KeyInputPermission(Game_Interpreter& in);

// Branches, loops and labels.
void BranchByVariable(Game_Interpreter& in);
void BranchByString(Game_Interpreter& in);
uint8_t SkipToSameIndent(Game_Interpreter& in);
void LoopBreak(Game_Interpreter& in);
void JumpToLabel(Game_Interpreter& in);
