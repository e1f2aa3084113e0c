// The desktop the program runs on, as start-up asks about it: whether the
// window back end can open its window there and whether the audio device
// opens.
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
