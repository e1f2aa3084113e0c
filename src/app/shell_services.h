// What lower floors reach through small interfaces of their own, installed
// once at start-up: the shell's error sink and exit, the data-file handles
// as the platform's game-file source, the map as the pictures' map source
// and as the variable store's world, and the services behind the system
// variables. The tests' and the benchmarks' mains install the same.
#pragma once

void InstallShellServices();
