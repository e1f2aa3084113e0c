// The screenshot key: the back buffer saved as PNG into the game folder
// under a name made from the local time, and a confirmation shown over the
// game until the player presses a key.
#include <string>
#include <string_view>
#include <vector>

#include "app/function_keys.h"
#include "app/program_globals.h"
#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/error_report.h"
#include "data/files/game_paths.h"
#include "data/files/path_resolver.h"
#include "data/files/path_utils.h"
#include "input/input_state.h"
#include "interpreter/interpreter_run.h"
#include "platform/backends/backend.h"
#include "platform/platform.h"
#include "state/main_state.h"
#include "state/run_state.h"
#include "state/shell_values.h"

namespace {

// How many numbered names are tried for shots within one second.
constexpr int32_t kNameTries = 100;

// The back buffer as the bytes of a PNG file; empty when it cannot be had.
std::vector<uint8_t> BackBufferPng() {
  std::vector<uint8_t> png;
  const int32_t image = PlatformMakeDrawTarget(gScreenWidth, gScreenHeight, 0);
  if (image == -1) return png;
  if (PlatformCaptureScreen(0, 0, gScreenWidth, gScreenHeight, image) != 0 ||
      PlatformEncodeImagePng(image, png, 6) != 0) {
    png.clear();
  }
  PlatformDeleteHandle(image);
  return png;
}

// Saves the shot as a new file of the game folder: the name itself, else
// the name with _2, _3 ... appended. A name where anything is already (a
// file, a folder, a link) is passed over, never written through. The path
// written, or "" with the name that failed in `failedName`.
std::string SaveShot(const std::string& name, std::string& failedName) {
  failedName = name;
  const std::vector<uint8_t> png = BackBufferPng();
  if (png.empty()) return {};
  const std::string_view bytes(reinterpret_cast<const char*>(png.data()), png.size());
  const std::string stem = name.substr(0, name.size() - 4);
  for (int32_t n = 1; n <= kNameTries; ++n) {
    const std::string tried = n == 1 ? name : stem + "_" + std::to_string(n) + ".png";
    const std::string path = ResolvePathForWrite(tried, gGameFolder);
    switch (WriteNewFile(path, bytes)) {
      case NewFileResult::Written: return path;
      case NewFileResult::NameTaken: continue;
      case NewFileResult::Failed: failedName = tried; return {};
    }
  }
  return {};
}

void DrawConfirmation(const std::string& fileName) {
  const int32_t font = PlatformCreateFont("", 12, -1, 0);
  const std::string& taken = GetMessageText("スクリーンショットを撮影しました");
  const int32_t takenWidth = PlatformGetTextWidthWithFont(taken.c_str(), static_cast<int32_t>(taken.size()), font);
  const int32_t nameWidth = PlatformGetTextWidthWithFont(fileName.c_str(), static_cast<int32_t>(fileName.size()), font);
  const int32_t m = gPixelScale;
  const int32_t h = gScreenHeight / m;
  PlatformSetBlendMode(1, 180);
  PlatformDrawBox(0, static_cast<int32_t>(h * 0.4 * m), gScreenWidth / m * m, static_cast<int32_t>(h * 0.6 * m),
                  PlatformGetColorCode(0, 90, 0), 1);
  PlatformSetBlendMode(0, 255);
  int32_t d = 0;
  if (gTileSize == 16 && m == 1) d = -10;
  if (gTileSize == 16 && m == 2) d = -20;
  const int32_t centre = gScreenWidth / m / 2 * m;
  const uint32_t white = PlatformGetColorCode(255, 255, 255);
  PlatformDrawTextWithFont(centre - takenWidth / 2, d - static_cast<int32_t>(h / -2.1) * m, taken.c_str(), white, font,
                           0);
  PlatformDrawTextWithFont(centre - nameWidth / 2, d - static_cast<int32_t>(h / -1.9) * m, fileName.c_str(), white,
                           font, 0);
  PlatformDeleteHandle(font);
  PlatformFlipScreen();
}

// Holds the confirmation until a key: F12 or F11 act at once; the confirm
// key, Escape or a mouse button end it and let the title be rebuilt.
void WaitForConfirmation() {
  const bool headless = PlatformBackendName() == "headless";
  PlatformProcessMessages();
  for (;;) {
    gInput.Update();
    const InputState& in = gInput;
    if (in.f12Held || in.f11Held) {
      HandleFunctionKeys();
      return;
    }
    const bool ended = in.confirmPressed || in.escPressed || in.mouseLeftPressed || in.mouseRightPressed;
    // Nobody is at the keys of a headless run once the shot key is up.
    if (ended || (headless && !in.printHeld)) {
      gTitleInfoMode = gTestPlay ? kTitleBarRebuildInfoLine : kTitleBarRebuildNormal;
      return;
    }
    PlatformWait(16);
    if (PlatformProcessMessages() != 0) {
      gGameRunState.frameCommandCount = kFrameCommandLimit;
      gGameRunState.mainState = kMainQuit;
      return;
    }
  }
}

}  // namespace

std::string ScreenshotFileName(const std::tm& local) {
  return FormatText("ScreenShot_%d_%02d%02d_%02d_%02d_%02d.png",
                    {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec});
}

std::string TakeScreenshot(std::time_t now) {
  PlatformSetWindowTitleUtf8(GetMessageText("スクリーンショット撮影中です、しばらくお待ち下さい"));
  std::tm local{};
  localtime_r(&now, &local);
  std::string failedName;
  const std::string path = SaveShot(ScreenshotFileName(local), failedName);
  if (path.empty()) {
    ReportError(
        1, FormatText(GetMessageText("%sに書き込めませんでした。\r\nアクセス権限などをご確認下さい。"), {failedName}),
        "", "");
    gTitleInfoMode = gTestPlay ? kTitleBarRebuildInfoLine : kTitleBarRebuildNormal;
    return {};
  }
  DrawConfirmation(path.substr(gGameFolder.size()));
  WaitForConfirmation();
  return path;
}
