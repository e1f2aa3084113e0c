// The clipboard, through the back end; apart from the window operations, so
// that code that only copies text does not bring the window in.
#include "platform/backends/backend.h"
#include "platform/platform.h"

int32_t PlatformSetClipboardText(std::string_view textUtf8) {
  PlatformGetBackend().SetClipboardText(textUtf8);
  return 0;
}

std::string PlatformGetClipboardText() { return PlatformGetBackend().ClipboardText(); }
