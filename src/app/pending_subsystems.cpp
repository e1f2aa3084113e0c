/*
 * Empty bodies: opening or closing the debug window does nothing.
 */
#include "app/pending_subsystems.h"

void OpenDebugWindow() {}

void CloseDebugWindow() {}
