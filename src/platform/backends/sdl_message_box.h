// A message box of the window back end as SDL shows it: the record the back
// end makes of a box, the bytes it travels in to the process that shows it
// (message_box_process.h) and those of its end coming back, and the showing
// itself.
#pragma once

#include <SDL2/SDL.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/platform.h"

struct SdlMessageBox {
  std::string text;  // lines broken at LF only
  std::string caption;
  PlatformMessageBoxButtons buttons = PlatformMessageBoxButtons::Ok;
  // The X window the box belongs to (it stays above it, centred on it); 0
  // for none.
  uint64_t ownerX11Window = 0;
};

// The box for `text` and `caption` with `buttons`, belonging to `owner` when
// that is an X window. SDL breaks lines at LF only and draws a CR as a glyph
// of its font: CR LF and a lone CR each become one LF.
SdlMessageBox MakeSdlMessageBox(std::string_view text, std::string_view caption, PlatformMessageBoxButtons buttons,
                                SDL_Window* owner);

std::string EncodeSdlMessageBox(const SdlMessageBox& box);
// None when `bytes` are not a whole box.
std::optional<SdlMessageBox> DecodeSdlMessageBox(std::string_view bytes);

// How a box ended: closed with a button (`pressed`) or without one (the
// window manager's close button on its title bar), or never shown.
struct SdlMessageBoxEnd {
  bool shown = false;
  std::optional<PlatformMessageBoxAnswer> pressed;
  bool operator==(const SdlMessageBoxEnd&) const = default;
};

// The end as the box's process sends it back, kSdlMessageBoxEndSize bytes.
constexpr size_t kSdlMessageBoxEndSize = 4;
std::string EncodeSdlMessageBoxEnd(const SdlMessageBoxEnd& end);
// Not shown when `bytes` are not an end.
SdlMessageBoxEnd DecodeSdlMessageBoxEnd(std::string_view bytes);

// Shows `box` with SDL from this process and waits until it is closed.
SdlMessageBoxEnd ShowSdlMessageBoxHere(const SdlMessageBox& box);
