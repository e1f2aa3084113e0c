// Choosing a back end by name: the one place that names both, so that a
// program links them only when it chooses one.
#include "platform/backends/backend.h"
#include "platform/terminal.h"

bool PlatformIsBackendName(std::string_view name) { return name == "headless" || name == "sdl"; }

void PlatformSelectBackend(std::string_view name) {
  PlatformSetBackend(name == "headless" ? CreateHeadlessBackend() : CreateSdlBackend());
}

void PlatformChooseBackend() {
  if (PlatformBackendChosen()) return;
  const char* name = PlatformSetting("VARN_BACKEND");
  PlatformSelectBackend(name && std::string_view(name) == "headless" ? "headless" : "sdl");
}
