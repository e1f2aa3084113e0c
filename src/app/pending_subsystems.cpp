#include "app/pending_subsystems.h"

void ResetScreenMask() {}

void OpenDebugWindow() {}

void ClearScreenMasks() {}

void CloseDebugWindow() {}
