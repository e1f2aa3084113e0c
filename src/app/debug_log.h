// The debug log of test play: the debug text saved to "DebugLog.txt" in the
// game folder and opened with its associated program.
#pragma once

// Writes gDebugText (CR LF turned into LF, backslash codes decoded) as a
// text file, opens it and reports that it was saved. A failed write is
// shown by the file writer's message box; then nothing is opened and no
// success is reported. True when the file was written.
bool SaveDebugLog();
