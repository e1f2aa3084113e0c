// SDL, loaded when the window back end first needs it rather than at
// start-up: it and the display, sound and input libraries it brings are
// most of the program's shared libraries, and a headless run uses none of
// them. The window back end's calls go through this table.
#pragma once

#include <SDL2/SDL.h>

#include "platform/shared_library.h"

struct SDL_SysWMinfo;  // SDL_syswm.h, which brings the display systems' headers

// clang-format off
#define VARN_SDL_FUNCTIONS(X)           \
  X(SDL_SetHint)                        \
  X(SDL_InitSubSystem)                  \
  X(SDL_GetError)                       \
  X(SDL_free)                           \
  X(SDL_CreateWindow)                   \
  X(SDL_CreateWindowFrom)               \
  X(SDL_DestroyWindow)                  \
  X(SDL_ShowWindow)                     \
  X(SDL_RaiseWindow)                    \
  X(SDL_MaximizeWindow)                 \
  X(SDL_RestoreWindow)                  \
  X(SDL_GetWindowID)                    \
  X(SDL_GetWindowSize)                  \
  X(SDL_SetWindowSize)                  \
  X(SDL_GetWindowPosition)              \
  X(SDL_SetWindowPosition)              \
  X(SDL_GetWindowBordersSize)           \
  X(SDL_GetWindowDisplayIndex)          \
  X(SDL_SetWindowTitle)                 \
  X(SDL_SetWindowResizable)             \
  X(SDL_SetWindowFullscreen)            \
  X(SDL_SetWindowMouseRect)             \
  X(SDL_GetWindowSurface)               \
  X(SDL_UpdateWindowSurface)            \
  X(SDL_GetNumVideoDisplays)            \
  X(SDL_GetDisplayBounds)               \
  X(SDL_GetDisplayUsableBounds)         \
  X(SDL_CreateRenderer)                 \
  X(SDL_DestroyRenderer)                \
  X(SDL_GetRendererInfo)                \
  X(SDL_GL_GetProcAddress)              \
  X(SDL_CreateTexture)                  \
  X(SDL_DestroyTexture)                 \
  X(SDL_UpdateTexture)                  \
  X(SDL_SetTextureBlendMode)            \
  X(SDL_RenderSetLogicalSize)           \
  X(SDL_RenderLogicalToWindow)          \
  X(SDL_RenderWindowToLogical)          \
  X(SDL_SetRenderDrawColor)             \
  X(SDL_RenderClear)                    \
  X(SDL_RenderCopy)                     \
  X(SDL_RenderPresent)                  \
  X(SDL_CreateRGBSurfaceWithFormatFrom) \
  X(SDL_FreeSurface)                    \
  X(SDL_UpperBlit)                      \
  X(SDL_PollEvent)                      \
  X(SDL_PumpEvents)                     \
  X(SDL_GetKeyboardFocus)               \
  X(SDL_ShowMessageBox)                 \
  X(SDL_GetMouseState)                  \
  X(SDL_GetGlobalMouseState)            \
  X(SDL_WarpMouseInWindow)              \
  X(SDL_ShowCursor)                     \
  X(SDL_StartTextInput)                 \
  X(SDL_StopTextInput)                  \
  X(SDL_SetClipboardText)               \
  X(SDL_GetClipboardText)               \
  X(SDL_HasClipboardText)               \
  X(SDL_GameControllerOpen)             \
  X(SDL_GameControllerClose)            \
  X(SDL_GameControllerName)             \
  X(SDL_GameControllerGetType)          \
  X(SDL_GameControllerGetJoystick)      \
  X(SDL_JoystickInstanceID)             \
  X(SDL_OpenAudioDevice)                \
  X(SDL_PauseAudioDevice)
// clang-format on

struct SdlLibrary {
  VARN_SDL_FUNCTIONS(VARN_LIBRARY_MEMBER)
  SDL_bool (*SDL_GetWindowWMInfo)(SDL_Window* window, SDL_SysWMinfo* info) = nullptr;
};

// Loads the library on the first call, from any thread (later calls give the
// same answer); null when it or one of the functions cannot be loaded.
const SdlLibrary* LoadSdl();
// The table once LoadSdl() has given it.
const SdlLibrary& Sdl();
// The library's file name, for the message when it cannot be loaded.
extern const char* const kSdlLibraryName;
