// The X display under the window back end's window. Xlib's own answer to a
// lost connection (the X server ended) is to end the process from inside
// whatever call met it; then the window back end's teardown waits forever on
// the dead connection. Watched, a lost connection is only recorded: the call
// that met it returns, and the back end stops using the display.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>

// Watches the display of `window` when it is an X window (else nothing).
void WatchX11DisplayOf(SDL_Window* window);
// False when `window` is an X window whose server offers no direct rendering
// (none of DRI3, DRI2 and NVIDIA's GLX): OpenGL there can only rasterise on
// the CPU. True for any other window, where only OpenGL itself can tell.
bool X11DisplayMayRenderOnGpu(SDL_Window* window);
// True once any X connection of the process was lost.
bool X11DisplayLost();
// The X window id of `window` when it is an X window, else 0.
uint64_t X11WindowIdOf(SDL_Window* window);
// Ends a pointer grab that the connection of `window` holds (SDL grabs the
// pointer while a button is held over the window): a box shown in another
// process could not be clicked while it lasts, and the program, waiting for
// the box, would not end it.
void X11ReleasePointerGrabOf(SDL_Window* window);
