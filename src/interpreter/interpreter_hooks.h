// Connects the interpreter to the map's seams: the per-frame update of an
// interpreter and the trigger check of a parallel common event's runner.
#pragma once

struct CommonEventRunner;

// Starts or stops a runner's interpreter by its common event's trigger.
void CheckCommonEventTriggerOf(CommonEventRunner& runner);

// Installs Game_Interpreter::Update and CheckCommonEventTriggerOf in the
// map's seams, and Game_Interpreter::SetString as the writer of a string
// input that its interpreter's end closes (start-up and tests).
void InstallInterpreterHooks();
