#include "app/graphics_reload.h"

#include <cstdint>

#include "app/frame_steps.h"
#include "platform/render/graphics.h"
#include "presentation/choice_window.h"
#include "presentation/font_cache.h"
#include "presentation/graphic_cache.h"
#include "presentation/message_window.h"
#include "presentation/picture_image_cache.h"
#include "state/run_state.h"

namespace {

// Mode 0 renews images in place, 1 makes new handles. The game folder needs
// no restoring: paths are always built from it, the current folder is never
// changed.
void BringBackGraphics(int32_t mode) {
  if (gChoiceWindow != nullptr) gChoiceWindow->LoadCursorImage();
  if (gMessageWindow != nullptr) gMessageWindow->LoadWindowImage();
  ReLoadGraphic(mode);
  LoadIcons();
  ReloadPictureImages(mode);
  gGameRunState.CreateTransitionGraphs();
  gGameRunState.SetTransition(-2, 0, 0);
  gGameRunState.mapRedraw = 1;
}

}  // namespace

void RestoreGraphics() { BringBackGraphics(0); }

void ReloadGraphics() { BringBackGraphics(1); }
