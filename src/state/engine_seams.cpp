/*
 * Holds the live hook table, which starts as placeholders that report a zero desktop size and
 * ignore window-mode switches.
 */
#include "state/engine_seams.h"

namespace {

void Ignore(int32_t) {}

void NoDesktop(int32_t* width, int32_t* height) {
  *width = 0;
  *height = 0;
}

constexpr EngineSeams kPlaceholders{
    NoDesktop,         // desktopSize
    Ignore,            // setWindowMode
};

}  // namespace

EngineSeams gEngineSeams = kPlaceholders;

void ResetEngineSeams() { gEngineSeams = kPlaceholders; }
