// Every interface through which a lower floor calls up, installed in one
// place: the shell's error sink (which also writes the pending saves before
// a report) and its exit, the data-file handles as the platform's game-file
// source, the map as the pictures' map source and as the variable store's
// world, the download, input, sound, window and font services behind the
// system variables, and the interpreter as the map's event runner. The
// player calls it once at start-up; the tests' and the benchmarks' mains
// call it too, and a test that needs a double installs it for its own
// length and puts the installed one back.
#pragma once

void InstallShellServices();
