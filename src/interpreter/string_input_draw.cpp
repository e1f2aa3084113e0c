// The text-input fields of open string inputs, drawn once a frame.
#include <array>

#include "data/database/database.h"
#include "interpreter/commands/string_input.h"
#include "platform/render/graphics.h"
#include "platform/text/fonts.h"
#include "platform/window/key_input.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "state/shell_values.h"
#include "world/common_event_runner.h"
#include "world/game_map.h"

namespace {

// The System Database type whose rows TextColour reads, taking channels from items 0 to 2 of a
// row.
constexpr int32_t kTextColourType = 12;

// A text colour of the System Database (negative channels count as 0; a
// row the game does not have is white).
uint32_t TextColour(int32_t row) {
  std::array<int32_t, 3> rgb = {255, 255, 255};
  // The row must exist and the type must have at least three items, so a database with fewer than
  // three items per row yields white for every row.
  if (row < gSystemDatabase.GetDataCount(kTextColourType) && gSystemDatabase.GetItemCount(kTextColourType) >= 3) {
    for (int32_t k = 0; k < 3; ++k)
      rgb[static_cast<size_t>(k)] = std::max(0, gSystemDatabase.GetNumber(kTextColourType, row, k));
  }
  return PlatformGetColorCode(rgb[0], rgb[1], rgb[2]);
}

}  // namespace

void DrawStringInput(const Game_Interpreter& top) {
  const Game_Interpreter* in = &top;
  while (!in->childInterpreters.empty()) in = &in->childInterpreters.front();
  // A handle of 0 means no string input is open; nothing is set or drawn then.
  if (in->stringInputHandle == 0) return;
  std::array<int64_t, kKeyInputColourSlots> colours;
  colours.fill(-1);
  // Slots 0 to 6 get the colours of these rows, slots 7 to 9 are set to 0, and any further slots
  // keep -1.
  const int32_t rows[7] = {10, 10, 11, 10, 12, 10, 12};
  for (size_t i = 0; i < 7; ++i) colours[i] = TextColour(rows[i]);
  for (size_t i = 7; i < 10; ++i) colours[i] = 0;
  PlatformSetKeyInputColors(colours);
  // A smoothing value outside 0 to 3 leaves the default font type as it was.
  switch (gGameSystem.stringInputSmoothing) {
    case 0: PlatformSetDefaultFontType(0); break;
    case 1: PlatformSetDefaultFontType(34); break;
    case 2: PlatformSetDefaultFontType(1); break;
    case 3: PlatformSetDefaultFontType(35); break;
    default: break;
  }
  // The stored position is in game pixels; multiplying by gPixelScale gives drawing-area pixels.
  PlatformDrawKeyInput(gGameSystem.stringInputX * gPixelScale, gGameSystem.stringInputY * gPixelScale,
                       in->stringInputHandle, 1);
}

// Draws the main interpreter's field first, then each map event's and each common event runner's,
// starting from their first interpreter.
void DrawStringInputs() {
  DrawStringInput(gGameSystem.mainInterpreter);
  for (const Game_Event& event : gMap.events)
    if (!event.interpreters.empty()) DrawStringInput(event.interpreters.front());
  for (const CommonEventRunner& runner : gMap.commonEventRunners)
    if (!runner.interpreters.empty()) DrawStringInput(runner.interpreters.front());
}
