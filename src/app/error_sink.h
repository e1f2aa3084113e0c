// The shell's error sink: the box over the screen with its wait, the debug
// text and window, the last error text and the end of the game. Start-up
// installs it once; the tests' main installs it for the whole suite.
#pragma once

void InstallShellErrorSink();
