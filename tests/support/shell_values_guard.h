// Saves the shell values and the data version that the run-time records
// read, sets a known screen, and restores everything when it goes.
#pragma once

#include <cstdint>
#include <string>

#include "data/game_data/game_basic_data.h"
#include "state/shell_values.h"

class ShellValuesGuard {
 public:
  // Each value is copied in the initialiser list before the body overwrites it, so the destructor
  // restores what was there before the guard, whatever the test sets in between.
  ShellValuesGuard()
      : width_(gScreenWidth),
        height_(gScreenHeight),
        scale_(gPixelScale),
        tile_(gTileSize),
        speed_(gFrameSpeed),
        skip_(gFrameSkipSetting),
        window_(gWindowModeFlag),
        testPlay_(gTestPlay),
        resetReason_(gResetReason),
        softMode_(gSoftModeFlag),
        secondStart_(gSecondStartMs),
        proxy_(gProxy),
        proxyPort_(gProxyPort),
        version_(gDataVersion) {
    // Fixed values (a 640 x 480 screen at scale 1, 16-pixel tiles, no proxy, data version 250), so
    // a test does not depend on what an earlier test left behind.
    gScreenWidth = 640;
    gScreenHeight = 480;
    gPixelScale = 1;
    gTileSize = 16;
    gFrameSpeed = 1;
    gFrameSkipSetting = 0;
    gWindowModeFlag = 1;
    gTestPlay = 0;
    gResetReason = 0;
    gSoftModeFlag = 0;
    gSecondStartMs = 0;
    gProxy.clear();
    gProxyPort.clear();
    gDataVersion = 250;
  }
  // Restores every saved value, including gTileSize, which MapDrawFixture changes after its guard
  // is built and which this destructor puts back after the fixture's own.
  ~ShellValuesGuard() {
    gScreenWidth = width_;
    gScreenHeight = height_;
    gPixelScale = scale_;
    gTileSize = tile_;
    gFrameSpeed = speed_;
    gFrameSkipSetting = skip_;
    gWindowModeFlag = window_;
    gTestPlay = testPlay_;
    gResetReason = resetReason_;
    gSoftModeFlag = softMode_;
    gSecondStartMs = secondStart_;
    gProxy = proxy_;
    gProxyPort = proxyPort_;
    gDataVersion = version_;
  }
  // Copying is deleted so that each saved set is restored only once.
  ShellValuesGuard(const ShellValuesGuard&) = delete;
  ShellValuesGuard& operator=(const ShellValuesGuard&) = delete;

 private:
  int32_t width_, height_, scale_, tile_, speed_, skip_, window_, testPlay_, resetReason_, softMode_, secondStart_;
  std::string proxy_, proxyPort_;
  int16_t version_;
};
