// The desktop the program runs on, as start-up asks about it: whether the
// window back end can open its window there, whether the audio device opens
// and whether the headless sound file can be written.
#pragma once

#include <string>

// Why no window can be opened, in English ("" when one can): the window back
// end needs a display to connect to (DISPLAY or WAYLAND_DISPLAY, or a video
// driver named by SDL_VIDEODRIVER); the headless back end needs none.
std::string PlatformWindowProblem();

// Opens the window back end's audio device now (otherwise the first sound
// opens it). "" when the sound has somewhere to go (always headless), else
// why not, in English; the game then plays without sound. The device is
// tried once a run.
std::string PlatformOpenSoundOutput();

// Headless: opens the WAV file VARN_AUDIO_OUT names now (otherwise the first
// mixing opens it). "" when it is written (or none is named, or the window
// back end runs), else the line that names the variable, its value and the
// system's reason ("VARN_AUDIO_OUT=out.wav: cannot be written (Permission
// denied)"), for the caller to say.
std::string PlatformStartSoundFile();
// Why the VARN_AUDIO_OUT file could not be written whole ("" when it was):
// a file that fails while the game runs is given up and said so at once; the
// run then ends with a non-zero status.
std::string PlatformSoundFileProblem();
