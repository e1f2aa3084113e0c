#include "platform/x11_display.h"

#include <SDL2/SDL_syswm.h>
#include <X11/Xlib.h>

#include <atomic>

namespace {

std::atomic<bool> gLost{false};

// Called for every connection of the process (a message box of SDL opens its
// own); returning hands over to the connection's exit handler.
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
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  XSetIOErrorHandler(OnIoError);
  XSetIOErrorExitHandler(info.info.x11.display, OnIoErrorExit, nullptr);
}

bool X11DisplayMayRenderOnGpu(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!window || SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return true;
  Display* display = info.info.x11.display;
  for (const char* extension : {"DRI3", "DRI2", "NV-GLX"}) {
    int opcode = 0, event = 0, error = 0;
    if (XQueryExtension(display, extension, &opcode, &event, &error)) return true;
  }
  return false;
}

bool X11DisplayLost() { return gLost; }
