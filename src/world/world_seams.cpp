/*
 * Keeps each hook as a function pointer that starts at a do-nothing placeholder (no update, no
 * trigger check, no abort) and forwards every call to whichever hook is set. Setting nullptr puts
 * the placeholder back, so callers never test for null. The reload seams are copied whole, and
 * their pointers may stay null.
 */
#include "world/world_seams.h"

EventLocation gEventLocation;

namespace {

void NoInterpreterUpdate(Game_Interpreter&) {}
void NoTriggerCheck(CommonEventRunner&) {}
bool NoLoadAbort() { return false; }

InterpreterUpdater gInterpreterUpdater = NoInterpreterUpdate;
CommonEventTriggerCheck gTriggerCheck = NoTriggerCheck;
LoadAbortQuery gLoadAbortQuery = NoLoadAbort;
ReloadSeams gReloadSeams;

}  // namespace

void SetInterpreterUpdater(InterpreterUpdater hook) { gInterpreterUpdater = hook ? hook : NoInterpreterUpdate; }
void UpdateInterpreter(Game_Interpreter& interpreter) { gInterpreterUpdater(interpreter); }

void SetCommonEventTriggerCheck(CommonEventTriggerCheck hook) { gTriggerCheck = hook ? hook : NoTriggerCheck; }
void CheckCommonEventTrigger(CommonEventRunner& runner) { gTriggerCheck(runner); }

void SetLoadAbortQuery(LoadAbortQuery hook) { gLoadAbortQuery = hook ? hook : NoLoadAbort; }
bool LoadAbortRequested() { return gLoadAbortQuery(); }


void SetReloadSeams(const ReloadSeams& seams) { gReloadSeams = seams; }
const ReloadSeams& GetReloadSeams() { return gReloadSeams; }
