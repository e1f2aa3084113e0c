#include "platform/backends/x11_display.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>

#include "platform/backends/sdl_library.h"

namespace {

std::atomic<bool> gLost{false};

// The few Xlib calls of the player's own, from the Xlib that SDL's display
// driver loaded (SDL is loaded at run time, so the player links neither).
#define VARN_XLIB_FUNCTIONS(X) \
  X(XSetIOErrorHandler) X(XSetIOErrorExitHandler) X(XQueryExtension) X(XUngrabPointer) X(XFlush)

struct XlibLibrary {
  VARN_XLIB_FUNCTIONS(VARN_LIBRARY_MEMBER)
};

bool LoadXlib(XlibLibrary& table) {
  SharedLibraries libraries;
  if (!libraries.OpenFirstOf({"libX11.so.6"})) return false;
  bool complete = true;
  VARN_XLIB_FUNCTIONS(VARN_LIBRARY_FIND)
  return complete;
}

// Xlib's functions, loaded on the first call; null when they cannot be.
const XlibLibrary* Xlib() {
  static XlibLibrary table;
  static const bool loaded = LoadXlib(table);
  return loaded ? &table : nullptr;
}

// What SDL knows of `window` as an X window; false when it is none.
bool X11InfoOf(SDL_Window* window, SDL_SysWMinfo& info) {
  if (!window || LoadSdl() == nullptr) return false;
  SDL_VERSION(&info.version);
  return Sdl().SDL_GetWindowWMInfo(window, &info) == SDL_TRUE && info.subsystem == SDL_SYSWM_X11;
}

// The X display of `window` when it is an X window (else null).
Display* X11DisplayOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  return X11InfoOf(window, info) ? info.info.x11.display : nullptr;
}

// Called for every connection of the process; returning hands over to the
// connection's exit handler.
int OnIoError(Display*) {
  gLost = true;
  return 0;
}

// In place of exit(): returning lets the Xlib call that met the error
// return, with the connection marked broken so that later calls on it end
// at once.
void OnIoErrorExit(Display*, void*) {}

}  // namespace

void WatchX11DisplayOf(SDL_Window* window) {
  Display* display = X11DisplayOf(window);
  const XlibLibrary* xlib = display ? Xlib() : nullptr;
  if (xlib == nullptr) return;
  xlib->XSetIOErrorHandler(OnIoError);
  xlib->XSetIOErrorExitHandler(display, OnIoErrorExit, nullptr);
}

bool X11DisplayMayRenderOnGpu(SDL_Window* window) {
  Display* display = X11DisplayOf(window);
  const XlibLibrary* xlib = display ? Xlib() : nullptr;
  if (xlib == nullptr) return true;
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0, event = 0, error = 0;
    if (xlib->XQueryExtension(display, extension, &opcode, &event, &error)) return true;
  }
  return false;
}

bool X11DisplayLost() { return gLost; }

uint64_t X11WindowIdOf(SDL_Window* window) {
  SDL_SysWMinfo info;
  return X11InfoOf(window, info) ? static_cast<uint64_t>(info.info.x11.window) : 0;
}

void X11ReleasePointerGrabOf(SDL_Window* window) {
  Display* display = X11DisplayOf(window);
  const XlibLibrary* xlib = display ? Xlib() : nullptr;
  if (xlib == nullptr) return;
  xlib->XUngrabPointer(display, CurrentTime);
  xlib->XFlush(display);
}
