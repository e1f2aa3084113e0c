#include "support/font_state.h"

#include <string>

#include "platform/text/fonts.h"
#include "presentation/font_cache.h"
#include "state/game_system.h"

void ResetFontState() {
  ClearFontCacheLists();
  Game_System& system = gGameSystem;
  system.baseFontSize = 22;
  system.rubyFontSize = 10;
  system.fontThickness = 5;
  system.textShadow = 0;
  system.fontFaceRequests.assign(Game_System::kFontSlotCount, std::string());
  system.fontSlotValues.assign(Game_System::kFontSlotCount, 0);
  // A text block sets this type whenever one is made; the error box leaves
  // its own.
  PlatformSetDefaultFontType(34);
  // Sets the default face, size and thickness and the text-input face.
  SetUpFonts();
}
