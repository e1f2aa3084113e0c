/*
 * Turns the function keys and Print Screen into actions, once per call, from the flags in gInput.
 * Each key is checked in a fixed order and is gated by test play, by a Game.ini global or by a
 * permission bit in the basic data. One call can run several actions, and F9 and F11 can each run
 * two. The helpers reset to the title by emptying the caches and switching the main state. They
 * reload the edited data after drawing a notice, and they find the F2 clipboard text in the choice
 * window or in the string pictures.
 */
#include "app/function_keys.h"

#include "app/debug_window.h"
#include "app/game_scene.h"
#include "app/program_globals.h"
#include "app/test_play_pages.h"
#include "app/window_switch.h"
#include "catalogue/message_catalogue.h"
#include "data/game_data/game_basic_data.h"
#include "data/text/text_utils.h"
#include "download/download_state.h"
#include "input/input_state.h"
#include "platform/platform.h"
#include "presentation/font_cache.h"
#include "presentation/game_pictures.h"
#include "presentation/graphic_cache.h"
#include "presentation/picture_parameters.h"
#include "state/main_state.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "world/reload_game_data.h"

namespace {

constexpr int kKeyPrintScreen = 183;

// A filled black box over the drawing area, rounded to whole game pixels.
void BlackScreenBox() {
  // The integer division followed by the multiplication rounds down to a whole multiple of the
  // pixel scale: a width of 645 at scale 2 gives 322 * 2 = 644.
  const int32_t w = gScreenWidth / gPixelScale * gPixelScale;
  const int32_t h = gScreenHeight / gPixelScale * gPixelScale;
  PlatformDrawBox(0, 0, w, h, 0, 1);
}

void ResetToTitle() {
  // The reason is recorded and a black frame is shown before the download is aborted and the
  // graphic, font and picture caches are emptied. Only after the icons are loaded again are the
  // main state and reloadPending set, for the frame loop to act on.
  gResetReason = kResetByKey;
  BlackScreenBox();
  PlatformFlipScreen();
  AbortDownload();
  ReleaseGraphicCache();
  gFontCache.Clear();
  gPictures.Clear(true);
  LoadIcons();
  gGameRunState.mainState = kMainResetToTitle;
  gGameRunState.reloadPending = 1;
}

// F11 in test play: the author's edited data files are read again.
void ReloadEditedData() {
  // The box is drawn at blend value 180 and the text at 255, so the box lets the last frame show
  // through while the text is fully opaque.
  PlatformSetBlendMode(1, 180);
  PlatformSetDefaultFontSize(10);
  BlackScreenBox();
  PlatformSetBlendMode(1, 255);
  const uint32_t colour = PlatformGetColorCode(200, 200, 255);
  const struct {
    int32_t y;
    const char* key;
  } lines[] = {
      {150,
       "【注意】テストプレイ時はShiftを押しながらF11で全画面化になります（【非テストプレイ時】ならF11だけで全画面化です"
       "！）"},
      {168, "・マップファイル"},
      {186, "・タイルセット設定"},
      {204, "・ユーザデータベース・システムデータベース"},
      {222, "・コモンイベント"},
      {249, "以上のファイルを最新版に更新しています。"},
      {294, "※可変データベースは更新されませんのでご注意下さい。"},
  };
  // Each key is passed through the message catalogue, so the shown line can differ from the key.
  // The notice is flipped onto the screen before ReloadGameData runs, so it stays visible during
  // the reload.
  for (const auto& line : lines) PlatformDrawText(50, line.y, GetMessageText(line.key).c_str(), colour, 0);
  PlatformFlipScreen();
  ReloadGameData();
  gGameRunState.reloadPending = 1;
  gClearAfterReload = 1;
  // This puts back the default size after the notice's size of 10.
  PlatformSetDefaultFontSize(16);
}

// The text of the highlighted choice, when the choice window shows one.
bool HighlightedChoiceText(std::string* text) {
  const int32_t index = gGameRunState.choiceWindowValue;
  // An empty choice text means no choice window is showing, and only indexes 0 to 9 are accepted.
  // For "Yes\nNo\nMaybe" at index 1, the loop finds '\n' at 3, so start is 4, end is 6 and the
  // result is "No". For "A\nB" at index 2, the second search fails and the function returns false.
  if (gGameRunState.choiceText.empty() || index < 0 || index > 9) return false;
  size_t start = 0;
  for (int32_t i = 0; i < index; ++i) {
    start = gGameRunState.choiceText.find('\n', start);
    if (start == std::string::npos) return false;
    ++start;
  }
  const size_t end = gGameRunState.choiceText.find('\n', start);
  *text = gGameRunState.choiceText.substr(start, end == std::string::npos ? std::string::npos : end - start);
  return true;
}

// The text of the topmost string picture under the mouse (the pictures'
// own mouse-over test) that was drawn visibly.
bool StringPictureTextUnderMouse(std::string* text) {
  // The walk runs from the last picture to the first, so the highest index wins. The form i-- > 0
  // also ends at once when the list is empty, without the unsigned index wrapping.
  for (size_t i = gPictures.pictures.size(); i-- > 0;) {
    Game_Picture& p = *gPictures.pictures[i];
    if (p.isStringPicture == 1 && GetPictureParameter(p, 8) >= 1 && p.drawnOpacity >= 1) {
      *text = p.textBlock.pendingText;
      return true;
    }
  }
  return false;
}

void ToggleDebugWindow() {
  if (gDebugWindowOpen == 0)
    OpenDebugWindow();
  else
    CloseDebugWindow();
}

}  // namespace

void CopySelectedTextToClipboard() {
  // The F2 setting and the clipboard setting from Game.ini must both be at least 1, or the
  // clipboard is left untouched.
  if (gSelectedTextToClipBoardF2 < 1 || gClipBoardUse < 1) return;
  std::string text;
  // The choice window's text is tried first, and the string picture under the mouse is used only
  // when there is no highlighted choice.
  if (!HighlightedChoiceText(&text) && !StringPictureTextUnderMouse(&text)) return;
  PlatformSetClipboardText(StripEscapes(StripEscapes(text)));
}

void HandleFunctionKeys() {
  const InputState& in = gInput;
  if (in.f2Pressed && gSelectedTextToClipBoardF2 == 1) CopySelectedTextToClipboard();
  if (in.f3Pressed && gTestPlay) ToggleDebugWindow();
  if (in.f4Pressed && gGameBasicData.Allows(GameBasicData::kAllowF4)) {
    ChangeWindowSize();
    gGameRunState.ClipCursorToWindow(-1);
  }
  // The expression (mode + 1) % 2 turns 0 into 1 and 1 into 0, and it maps any other value, such
  // as the one F9 sets, back into 0 or 1.
  if (in.f8Pressed && gGameBasicData.Allows(GameBasicData::kAllowF8)) gTitleInfoMode = (gTitleInfoMode + 1) % 2;
  if (in.f7Pressed && gTestPlay) ShowPictureDetailList();
  if (in.f9Pressed && gGameRunState.cursorClipEnabled != 0) {
    // The expression 1 - cursorClip switches the lock between 0 and 1. The F9 test-play pages
    // below are a separate check, so both can happen on one press.
    gGameRunState.ClipCursorToWindow(1 - gGameRunState.cursorClip);
    gTitleInfoMode = kTitleBarRebuildNormal;
  }
  if (in.f9Pressed && gTestPlay) ShowVariableLists(1);
  // These three F11 cases exclude one another. Outside test play, F11 switches to full screen when
  // the basic data allows it. In test play, Shift+F11 switches to full screen without that
  // permission check, and F11 alone reloads the data.
  if (in.f11Pressed && !gTestPlay && gGameBasicData.Allows(GameBasicData::kAllowF11)) SwitchFullScreen();
  if (in.f11Pressed && gTestPlay && in.shiftHeld) SwitchFullScreen();
  if (in.f11Pressed && gTestPlay && !in.shiftHeld) ReloadEditedData();
  if (in.f12Pressed && gF12Reset != 0 && gGameBasicData.Allows(GameBasicData::kAllowF12)) ResetToTitle();
  // This is called on every pass, whether or not the Windows key was pressed.
  ReturnAfterWindowsKey(in.winKeyPressed != 0);
  // Print Screen counts when the input's own flag is held, or when the raw key state is down and
  // that key is allowed.
  const bool printDown = in.printHeld || (in.rawKeys[kKeyPrintScreen] && in.keyAllowed[kKeyPrintScreen]);
  if (PlatformIsWindowActive() == 1 && gScreenShotFlag != 0 &&
      gGameBasicData.Allows(GameBasicData::kAllowScreenshots) && printDown) {
    // The current time gives the screenshot's file name.
    TakeScreenshot(std::time(nullptr));
  }
}
