/*
 * Defines the shell values with the defaults they keep until start-up writes them; the proxy host
 * and port start empty.
 */
#include "state/shell_values.h"

#include "state/main_state.h"

int32_t gResetReason = kResetNone;
int32_t gScreenWidth = 640;
int32_t gScreenHeight = 480;
int32_t gPixelScale = 1;
int32_t gTileSize = 16;
int32_t gFrameSpeed = 1;
int32_t gFrameSkipSetting = 0;
int32_t gWindowModeFlag = 1;
int32_t gTestPlay = 0;
int32_t gTestOptions = 0;
int32_t gSoftModeFlag = 0;
std::string gProxy;
std::string gProxyPort;
int32_t gSecondStartMs = 0;
uint8_t gDebugWindowOpen = 0;
uint8_t gWindowMaximized = 0;
uint8_t gLoadAbort = 0;
int32_t gSEandBGM = 3;
// With gMainTextToClipBoard starting at 0, message text does not go to the clipboard until
// start-up sets both values to 1 or more.
int32_t gClipBoardUse = 1;
int32_t gMainTextToClipBoard = 0;
