// The interpreter as the map's event runner (world/event_runner.h): the
// frame update of an interpreter, the trigger check of a common-event
// runner and the speed-up pass over common events loaded again.
#pragma once

struct CommonEventRunner;

// Starts or stops a runner's interpreter by its common event's trigger.
void CheckCommonEventTriggerOf(CommonEventRunner& runner);

// Installs the interpreter as the map's event runner (InstallShellServices).
void InstallInterpreterAsEventRunner();
