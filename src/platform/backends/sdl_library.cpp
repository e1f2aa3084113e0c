#include "platform/backends/sdl_library.h"

const char* const kSdlLibraryName = "libSDL2-2.0.so.0";

namespace {

SdlLibrary gLibrary;

bool Load(SdlLibrary& table) {
  SharedLibraries libraries;
  if (!libraries.OpenFirstOf({kSdlLibraryName})) return false;
  bool complete = true;
  VARN_SDL_FUNCTIONS(VARN_LIBRARY_FIND)
  complete = libraries.Find("SDL_GetWindowWMInfo", table.SDL_GetWindowWMInfo) && complete;
  // SIGTERM and SIGINT are the program's own (PlatformCatchQuitSignals):
  // SDL's handlers would turn them into a quit event that nobody reads while
  // no window pumps events. The hint holds for every subsystem started later.
  if (complete) table.SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  return complete;
}

}  // namespace

const SdlLibrary* LoadSdl() {
  static const bool loaded = Load(gLibrary);
  return loaded ? &gLibrary : nullptr;
}

const SdlLibrary& Sdl() { return gLibrary; }
