#include "world/world_seams.h"

namespace {

void NoInterpreterUpdate(Game_Interpreter&) {}
void NoTriggerCheck(CommonEventRunner&) {}
void NoMapOverride(int32_t) {}
bool NoLoadAbort() { return false; }

InterpreterUpdater gInterpreterUpdater = NoInterpreterUpdate;
CommonEventTriggerCheck gTriggerCheck = NoTriggerCheck;
VariableMapOverrideSetter gMapOverrideSetter = NoMapOverride;
LoadAbortQuery gLoadAbortQuery = NoLoadAbort;
EventLocation gKeptLocation;
EventLocation KeptLocation() { return gKeptLocation; }
void KeepLocation(const EventLocation& location) { gKeptLocation = location; }
EventLocationGetter gLocationGetter = KeptLocation;
EventLocationSetter gLocationSetter = KeepLocation;
ReloadSeams gReloadSeams;
CharacterMovementSeams gMovementSeams;

}  // namespace

void SetInterpreterUpdater(InterpreterUpdater hook) { gInterpreterUpdater = hook ? hook : NoInterpreterUpdate; }
void UpdateInterpreter(Game_Interpreter& interpreter) { gInterpreterUpdater(interpreter); }

void SetCommonEventTriggerCheck(CommonEventTriggerCheck hook) { gTriggerCheck = hook ? hook : NoTriggerCheck; }
void CheckCommonEventTrigger(CommonEventRunner& runner) { gTriggerCheck(runner); }

void SetVariableMapOverrideSetter(VariableMapOverrideSetter hook) { gMapOverrideSetter = hook ? hook : NoMapOverride; }
void SetVariableMapOverride(int32_t mapId) { gMapOverrideSetter(mapId); }

void SetLoadAbortQuery(LoadAbortQuery hook) { gLoadAbortQuery = hook ? hook : NoLoadAbort; }
bool LoadAbortRequested() { return gLoadAbortQuery(); }

void SetEventLocationHooks(EventLocationGetter getter, EventLocationSetter setter) {
  gLocationGetter = getter ? getter : KeptLocation;
  gLocationSetter = setter ? setter : KeepLocation;
}
EventLocation GetEventLocation() { return gLocationGetter(); }
void PublishEventLocation(const EventLocation& location) { gLocationSetter(location); }

void SetReloadSeams(const ReloadSeams& seams) { gReloadSeams = seams; }
const ReloadSeams& GetReloadSeams() { return gReloadSeams; }

void SetCharacterMovementSeams(const CharacterMovementSeams& seams) { gMovementSeams = seams; }
const CharacterMovementSeams& GetCharacterMovementSeams() { return gMovementSeams; }
