/*
 * Runs the message window frame by frame. Update picks up the run state's message text, waits out
 * a start delay, reveals the text, and closes the message on a key, an auto-close, or a choice
 * window's request. Draw then paints the animated wait cursor and the text. LoadWindowImage loads
 * the cursor image and its frame count from System Database type 10 and resets the window, and it
 * must run before the cursor can show. Close clears every message field of the run state and
 * releases the waiting event, so the next Update finds no text and stays closed.
 */
#include "presentation/message_window.h"

#include <algorithm>
#include <string>

#include "data/database/database.h"
#include "data/game_data/game_basic_data.h"
#include "input/input_state.h"
#include "platform/render/graphics.h"
#include "presentation/graphic_cache.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "state/window_waiters.h"

// Cleared by the destructor when it points to the window being destroyed.
Game_MessageWindow* gMessageWindow = nullptr;

namespace {

constexpr int32_t kWindowImageType = 10;
// Each cursor frame lasts five Update calls, so a 4-frame cursor cycles every 20.
constexpr int32_t kTicksPerCursorFrame = 5;

// Places on the screen measured in fifteenths of its height (the rows of a
// screen fifteen cells high) and fortieths of its width.
constexpr int32_t kScreenRows = 15;
constexpr int32_t kScreenColumnsOfMargin = 40;
// The default message box: the text starts at row 9.5, the wait cursor
// stands at row 14.2 (also the cursor's bottom in cells when scaled).
constexpr double kDefaultTextRow = 9.5;
constexpr double kDefaultCursorRow = 14.2;
// The lowest row the wait cursor of a placed message box goes to.
constexpr double kLowestCursorRow = 14.5;
// In software-drawing mode the cursor is drawn alpha-blended, just short of
// opaque; otherwise it is copied.
constexpr int32_t kSoftModeCursorAlpha = 254;

bool MessageKeyPressed() {
  // A left click counts only when the game's text mouse input setting is 1.
  return gInput.confirmPressed || gInput.cancelPressed || (gGameSystem.textMouseInput == 1 && gInput.mouseLeftPressed);
}

}  // namespace

namespace {

// The kind of item `item` of the window-image type, 0 when the game has no
// such row or item.
int32_t WindowImageItemKind(int32_t data, int32_t item) {
  const auto& types = gSystemDatabase.typeData;
  // Each missing level returns 0 rather than indexing out of range.
  if (static_cast<size_t>(kWindowImageType) >= types.size()) return 0;
  const DbTypeData& type = types[static_cast<size_t>(kWindowImageType)];
  // A negative item becomes a huge size_t and so also falls out of range.
  if (data < 0 || data >= type.RowCount() || static_cast<size_t>(item) >= type.itemKinds.size()) return 0;
  return type.itemKinds[static_cast<size_t>(item)];
}

}  // namespace

std::string WindowImageName(int32_t data) {
  if (!IsDbStringKind(WindowImageItemKind(data, 0))) return std::string();
  return gSystemDatabase.GetString(kWindowImageType, data, 0);
}

int32_t WindowImageFrames(int32_t data) {
  if (!IsDbNumberKind(WindowImageItemKind(data, 1))) return 0;
  return gSystemDatabase.GetNumber(kWindowImageType, data, 1);
}

Game_MessageWindow::~Game_MessageWindow() {
  if (gMessageWindow == this) gMessageWindow = nullptr;
}

void Game_MessageWindow::LoadWindowImage() {
  // The old cursor image is deleted first, so a failed load leaves no stale image behind.
  cursorImage.reset();
  open = 0;
  cursorShown = 0;
  positioned = 0;
  textY = 0;
  startDelay = 0;
  cursorTick = 0;
  const std::string name = WindowImageName(0);
  // The frame count is at least 1, so the divisions by frames in Draw and the modulo in Update
  // never meet zero.
  cursorFrames = std::max(1, WindowImageFrames(0));
  // An empty name skips the load and stores -1, the same value a failed load returns.
  cursorImage.reset(name.empty() ? -1 : LoadDividedGraphic(1, 1, nullptr, 0, name));
  cursorLoaded = cursorImage ? 1 : 0;
  text.colourTableDirty = 1;
  cursorWidth = 0;
  cursorHeight = 0;
  if (cursorImage) PlatformGetImageSize(cursorImage.get(), &cursorWidth, &cursorHeight);
}

void Game_MessageWindow::SetTextOrigin() {
  const Game_System& s = gGameSystem;
  // -1 picks the default x of one fortieth of the screen width (a 640-wide screen gives 16);
  // otherwise the stored position is multiplied by the pixel scale.
  text.originX = s.messageBoxX == -1 ? static_cast<float>(gScreenWidth / kScreenColumnsOfMargin)
                                     : static_cast<float>(s.messageBoxX * gPixelScale);
  // The default y is 9.5 fifteenths of the height: a 480-high screen gives 304.
  const int32_t y = s.messageBoxY == -1 ? static_cast<int32_t>(gScreenHeight * kDefaultTextRow / kScreenRows)
                                        : s.messageBoxY * gPixelScale;
  text.originY = static_cast<float>(y);
  textY = y;
  positioned = 1;
}

void Game_MessageWindow::Update() {
  Game_RunState& rs = gGameRunState;
  // windowFlag is cleared each frame and set again only while the whole text is shown.
  rs.windowFlag = 0;
  rs.messageWindowValue = open;
  // With 3 frames the tick runs 0 to 14, and Draw shows frame tick / 5.
  cursorTick = (cursorTick + 1) % (std::max(1, cursorFrames) * kTicksPerCursorFrame);
  if (startDelay > 0) {
    startDelay -= 1;
    // The origin is set again when the delay ends, picking up any box position changed during it.
    if (startDelay == 0) SetTextOrigin();
    return;
  }
  text.AdvanceReveal();
  if (open) {
    // A close request is honoured only when no choice is held with the message.
    if (rs.choicesWithMessage == 0 && rs.messageCloseRequest) {
      Close();
      return;
    }
    // A key-wait code stops the reveal with the cursor showing until a key is pressed; the next
    // Update resumes.
    if (text.keyWaitStop) {
      cursorShown = 1;
      if (MessageKeyPressed()) text.keyWaitStop = 0;
      return;
    }
    // The text counts as fully shown when the shown characters plus the control-code bytes reach
    // its length; the sum is taken in 64 bits.
    if (static_cast<int64_t>(text.shownCount) + text.codeBytes >= static_cast<int64_t>(text.text.size())) {
      rs.windowFlag = 1;
      cursorShown = 1;
      if (rs.choicesWithMessage == 0) {
        if (MessageKeyPressed()) {
          Close();
        } else if (text.autoClose) {
          Close();
        }
      } else {
        // With a following choice the cursor is hidden, and the message stays open until the
        // choice window sets the follow mode.
        cursorShown = 0;
        if (rs.messageFollowMode != kMessageFollowNone) Close();
      }
    }
    return;
  }
  if (rs.messageText.empty()) {
    // With no text, windowOpen is reset only on the first idle frame after the origin was set.
    if (positioned) {
      positioned = 0;
      rs.windowOpen = 0;
    }
    return;
  }
  open = 1;
  rs.windowOpen = 1;
  // The speed passes through float first, so it carries float rounding.
  text.speed = static_cast<double>(static_cast<float>(gGameSystem.textSpeed));
  text.previousText.clear();
  text.pendingText = rs.messageText;
  // Data version 315 and later take the delay from the run state's copy of the message setting;
  // older data take the system's text wait frames.
  startDelay = gDataVersion >= 315 ? rs.messageSettingCopy : gGameSystem.textWaitFrames;
  text.Draw(0, 0.0, 1.0, 1.0);
  SetTextOrigin();
}

void Game_MessageWindow::Draw() {
  if (cursorLoaded && cursorShown && cursorImage) {
    if (gSoftModeFlag != 0) {
      PlatformSetBlendMode(1, kSoftModeCursorAlpha);
    } else {
      PlatformSetBlendMode(0, 255);
    }
    const int32_t frames = std::max(1, cursorFrames);
    // Frames stack down the image: a 32 x 96 image with 3 frames gives 32-pixel frames, frame f
    // starting at row f * 32.
    const int32_t fh = cursorHeight / frames;
    const int32_t w = cursorWidth;
    const int32_t f = cursorTick / kTicksPerCursorFrame;
    const int32_t s = gPixelScale;
    const int32_t cx = gGameSystem.textWaitCursorX;
    const PlatformImagePart frame{cursorImage.get(), 0, f * fh, w, fh};
    const auto drawScaled = [&](int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
      PlatformDrawImageStretched(x1, y1, x2, y2, frame, 1);
    };
    if (gGameSystem.messageBoxY == -1) {
      const int32_t y = static_cast<int32_t>(gScreenHeight * kDefaultCursorRow / kScreenRows);
      if (s <= 1) {
        PlatformDrawImagePart(cx - w / 2, y, 0, f * fh, w, fh, cursorImage.get(), 1, 0);
      } else {
        // The right edge (w - w / 2 + cx) keeps odd widths whole: w = 15 gives left cx - 7 and
        // right cx + 8, both times the scale.
        drawScaled((cx - w / 2) * s, y, (w - w / 2 + cx) * s,
                   (fh + static_cast<int32_t>(kDefaultCursorRow * gTileSize)) * s);
      }
    } else {
      // A placed box puts the cursor at its y plus the cursor offset, but no lower than 14.5
      // fifteenths of the screen and no higher than 0.
      int32_t y = std::min(static_cast<int32_t>(gScreenHeight * kLowestCursorRow / kScreenRows),
                           gGameSystem.messageBoxY + gGameSystem.textWaitCursorY);
      y = std::max(y, 0);
      if (s <= 1) {
        PlatformDrawImagePart(cx - w / 2, y, 0, f * fh, w, fh, cursorImage.get(), 1, 0);
      } else {
        drawScaled((cx - w / 2) * s, y * s, (w - w / 2 + cx) * s, y * s + cursorHeight * s / frames);
      }
    }
  }
  // Text is drawn only after the start delay, with blending reset to an opaque copy since the
  // cursor may have left alpha blending on.
  if (startDelay <= 0) {
    PlatformSetBlendMode(0, 255);
    text.Draw(1, 0.0, 1.0, 1.0);
  }
}

void Game_MessageWindow::Close() {
  Game_RunState& rs = gGameRunState;
  cursorShown = 0;
  text.pendingText.clear();
  open = 0;
  // Only a waiter of the release-on-close kind is released; the pointer is dropped either way.
  if (rs.messageWaitKind == kMessageWaitReleaseOnClose) ReleaseMessageWaiter(rs.messageWaiter);
  rs.messageCloseRequest = 0;
  rs.messageText.clear();
  rs.messageWaitKind = kMessageWaitNone;
  rs.messageWaiter = nullptr;
  rs.windowOpen = 0;
  rs.choicesWithMessage = 0;
  rs.messageFollowMode = kMessageFollowNone;
}
