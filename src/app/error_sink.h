// The shell's error sink: the pending saves written, the box over the screen
// with its wait, the debug text and window, the last error text and the end
// of the game. InstallShellServices installs it.
#pragma once

void InstallShellErrorSink();
