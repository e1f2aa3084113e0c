#include "state/engine_seams.h"

#include "platform/platform.h"

namespace {

int32_t ReadZero() { return 0; }
int32_t ReadOne() { return 1; }
void Ignore(int32_t) {}
void IgnoreKind(int32_t, int32_t) {}

int32_t NowMs() { return PlatformGetTimeMs(); }

double UnitScale() { return 1.0; }
void NoDesktop(int32_t* width, int32_t* height) {
  *width = 0;
  *height = 0;
}
std::string NoText() { return {}; }
std::string NoProxy(int32_t) { return {}; }
void IgnoreProxy(int32_t, const std::string&) {}

constexpr EngineSeams kPlaceholders{
    ReadZero,          // testPlay
    ReadOne,           // windowActive
    ReadZero,          // softwareDrawing
    NowMs,             // playClockSecondStartMs
    UnitScale,         // windowScale
    NoDesktop,         // desktopSize
    Ignore,            // setWindowScalePercent
    ReadZero,          // windowMode
    Ignore,            // setWindowMode
    NoProxy,
    IgnoreProxy,
    NoText,            // interpreterChainText
};

}  // namespace

EngineSeams gEngineSeams = kPlaceholders;

void ResetEngineSeams() { gEngineSeams = kPlaceholders; }
