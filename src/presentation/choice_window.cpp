/*
 * Runs one on-screen choice prompt from the shared run state. Update is called each frame: while
 * no choice is open it waits for choiceText, then opens one (Open lays the text block out and
 * Update places the box). While a choice is open, Update ignores input until the text is fully
 * revealed, then moves the cursor or closes on keys or the mouse. Close hands cursor + 2 to the
 * waiting event and clears the choice fields of the run state. Draw paints the fading nine-part
 * frame, the blinking animated cursor and the text; without the images LoadCursorImage loads, only
 * the text is drawn. Data older than version 230 takes every box offset from the tile size, newer
 * data from the system margins.
 */
#include "presentation/choice_window.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "data/game_data/game_basic_data.h"
#include "input/input_state.h"
#include "platform/render/graphics.h"
#include "presentation/graphic_cache.h"
#include "presentation/message_window.h"
#include "sound/sound_manager.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "state/window_waiters.h"

Game_ChoiceWindow* gChoiceWindow = nullptr;

namespace {

// The cursor animation shows each frame for 5 ticks, so with 4 frames cursorTick cycles through
// 0..19.
constexpr int32_t kTicksPerCursorFrame = 5;
// Bits of choiceOptions. The results below replace the cursor, so the waiter receives 100, 101 or
// 102.
constexpr int32_t kOptionLeft = 1;
constexpr int32_t kOptionRight = 2;
constexpr int32_t kOptionCloseRequest = 4;
constexpr int32_t kLeftResult = 98;
constexpr int32_t kRightResult = 99;
constexpr int32_t kCloseRequestResult = 100;

// k of the older layout: 3, 2, 1 or 0 for cells of 48, 40, 32 or any other size.
int32_t OldLayoutClass() {
  switch (gTileSize) {
    case 48: return 3;
    case 40: return 2;
    case 32: return 1;
    default: return 0;
  }
}

int32_t If(bool condition, int32_t value) { return condition ? value : 0; }

}  // namespace

Game_ChoiceWindow::Game_ChoiceWindow() { text.choiceList = 1; }

Game_ChoiceWindow::~Game_ChoiceWindow() {
  if (gChoiceWindow == this) gChoiceWindow = nullptr;
}

void Game_ChoiceWindow::LoadCursorImage() {
  cursorCells.clear();
  frameCells.clear();
  const std::string frameName = WindowImageName(1);
  const std::string cursorName = WindowImageName(2);
  cursorFrames = std::max(1, WindowImageFrames(2));
  cursorTick = 0;

  // The whole image comes first in its list of cells, which owns it.
  std::vector<int32_t> cells;
  // -1 marks a missing image, and an empty name skips the load altogether.
  const int32_t frame = frameName.empty() ? -1 : LoadDividedGraphic(3, 3, &cells, 0, frameName);
  frameCells.assign(std::move(cells));
  frameLoaded = frame != -1 ? 1 : 0;
  frameCellWidth = frameCellHeight = 0;
  if (frameLoaded) {
    int32_t w = 0, h = 0;
    PlatformGetImageSize(frame, &w, &h);
    frameCellWidth = w / 3;
    frameCellHeight = h / 3;
  }

  cells.clear();
  const int32_t cursor = cursorName.empty() ? -1 : LoadDividedGraphic(3, 3 * cursorFrames, &cells, 0, cursorName);
  cursorCells.assign(std::move(cells));
  cursorLoaded = cursor != -1 ? 1 : 0;
  cursorCellWidth = cursorCellHeight = 0;
  if (cursorLoaded) {
    int32_t w = 0, h = 0;
    PlatformGetImageSize(cursor, &w, &h);
    cursorCellWidth = w / 3;
    // The cursor image has 3 rows of cells per frame: a 96 x 288 image with 4 frames gives cells
    // of 32 x 24. An image shorter than 3 rows per frame gives height 0 and the error below.
    cursorCellHeight = h / (3 * cursorFrames);
    if (cursorCellHeight == 0) {
      ReportError(1, GetMessageText("システムデータベース タイプ10「ウィンドウ画像」、データ2の"),
                  GetMessageText("選択肢カーソル指定の「縦分割数」が[画像サイズ/3]を超えています！"),
                  GetMessageText("「縦分割数」を減らしてください。一部環境でゲームが強制終了する可能性があります。"));
    }
  }
}

int32_t Game_ChoiceWindow::LineHeight(int32_t i) const {
  if (i < 0 || static_cast<size_t>(i) >= text.lineHeights.size()) return 0;
  return text.lineHeights[static_cast<size_t>(i)];
}

// Moves by step until it reaches a non-empty line, making at most count moves. Adding count keeps
// the modulo non-negative, so with 3 choices, index 0 stepping -1 reaches 2. If every line is
// empty, the cursor ends where it began.
void Game_ChoiceWindow::StepPastEmpty(int32_t step) {
  const int32_t count = gGameRunState.choiceCount;
  for (int32_t n = 0; n < count && LineHeight(cursorIndex) == 0; ++n)
    cursorIndex = (cursorIndex + step + count) % count;
}

void Game_ChoiceWindow::Open() {
  Game_RunState& rs = gGameRunState;
  // The initial choice is consumed, so the next choice starts at 0 unless it is set again.
  cursorIndex = gGameSystem.initialChoice;
  gGameSystem.initialChoice = 0;
  // With a held message, the start delay becomes the text wait and replaces the 4 that Update set
  // just before calling Open.
  if (rs.choicesWithMessage) startDelay = gGameSystem.textWaitFrames;
  if (!rs.choiceText.empty()) {
    text.previousText.clear();
    text.pendingText = rs.choiceText;
  }
  // Drawing once with showAtOnce forced to 1 fills in the line tops, heights and widths used below
  // without the reveal; the block's own setting is restored afterwards.
  const uint8_t showAtOnce = text.showAtOnce;
  text.showAtOnce = 1;
  text.Draw(0, 0.0, 1.0, 1.0);
  text.showAtOnce = showAtOnce;
  // No choices to lay out, or none counted: closed at once with the cancel
  // result.
  if (text.lineTops.empty() || rs.choiceCount < 1) {
    cursorIndex = rs.choiceCancelCase;
    Close();
    rs.choiceWindowValue = cursorIndex;
    return;
  }
  cursorIndex = std::clamp(cursorIndex, 0, rs.choiceCount - 1);
  StepPastEmpty(1);
  // The widest laid-out line, or -1 when there are no lines.
  textWidth = text.lineWidths.empty() ? -1 : *std::max_element(text.lineWidths.begin(), text.lineWidths.end());
  const size_t last = text.lineTops.size() - 1;
  textBottom = text.lineTops[last] + LineHeight(static_cast<int32_t>(last));
  if (gDataVersion < 230) {
    textWidth += 26;
    textBottom += 26;
  }
}

void Game_ChoiceWindow::Update() {
  Game_RunState& rs = gGameRunState;
  const Game_System& sys = gGameSystem;
  // blinkTick steps by 3 modulo 140, so blinkLevel swings between 185 and 255: it is 255 at tick 0
  // and 186 at tick 69.
  blinkTick = (blinkTick + 3) % 140;
  blinkLevel = std::abs(blinkTick - 70) + 185;
  cursorTick = (cursorTick + 1) % (std::max(1, cursorFrames) * kTicksPerCursorFrame);
  // Close zeroes the countdown, so the fade-out starts on the following frame.
  closeCountdown -= 1;
  // A held message still being revealed, or a message not held for this
  // choice that is fully shown: the choice waits.
  if ((rs.choicesWithMessage != 0) != (rs.windowFlag != 0)) {
    rs.choiceWindowValue = -1;
    return;
  }
  // While the delay lasts nothing else runs. The delay drains by 3 a frame when the frame is fully
  // shown, else by 1.
  if (startDelay > 0) {
    startDelay -= fade == 255 ? 3 : 1;
    return;
  }
  text.AdvanceReveal();
  // Fading in takes four frames (64, 128, 192, 255); fading out drops 60 a frame.
  if (active && fadeMode) {
    fade = std::min(255, fade + 64);
  } else if (closeCountdown <= 0) {
    fade = std::max(0, fade - 60);
  }
  if (open) {
    // Input waits until the shown count plus the code bytes reaches the text's length.
    if (static_cast<int64_t>(text.shownCount) + text.codeBytes < static_cast<int64_t>(text.text.size())) return;
    if (rs.choiceCloseRequest) {
      // Without option 4, the close request keeps the current cursor as the result.
      if (rs.choiceOptions & kOptionCloseRequest) cursorIndex = kCloseRequestResult;
      Close();
      return;
    }
    const int32_t count = std::max(1, rs.choiceCount);
    if (gInput.dir4Repeat == 8) {
      cursorIndex = (cursorIndex - 1 + count) % count;
      StepPastEmpty(-1);
      PlaySystemSe(sys.choiceCursorSe);
    }
    if (gInput.dir4Repeat == 2) {
      cursorIndex = (cursorIndex + 1) % count;
      StepPastEmpty(1);
      PlaySystemSe(sys.choiceCursorSe);
    }
    // When several inputs land in one frame, only the first Close hands a result, because Close
    // resets choiceIndent to -1. The later branches still change cursorIndex.
    if (gInput.confirmPressed) {
      Close();
      PlaySystemSe(sys.choiceConfirmSe);
    }
    if (rs.choiceCancelCase != -1 && gInput.cancelPressed) {
      cursorIndex = rs.choiceCancelCase;
      Close();
      PlaySystemSe(sys.choiceCancelSe);
    }
    if ((rs.choiceOptions & kOptionLeft) && gInput.leftPressed) {
      cursorIndex = kLeftResult;
      Close();
      PlaySystemSe(sys.choiceCancelSe);
    }
    if ((rs.choiceOptions & kOptionRight) && gInput.rightPressed) {
      cursorIndex = kRightResult;
      Close();
      PlaySystemSe(sys.choiceCancelSe);
    }
    if (sys.textMouseInput == 1) {
      // Hovering selects the first non-empty choice whose cursor box strictly contains the
      // pointer.
      for (int32_t i = 0; i < rs.choiceCount; ++i) {
        if (static_cast<size_t>(i) >= text.lineTops.size() || LineHeight(i) == 0) continue;
        int32_t box[4];
        CursorBox(i, box);
        if (gInput.mouseX > box[0] && gInput.mouseX < box[2] && gInput.mouseY > box[1] && gInput.mouseY < box[3]) {
          cursorIndex = i;
          break;
        }
      }
      if (gInput.mouseLeftPressed) {
        Close();
        PlaySystemSe(sys.choiceConfirmSe);
      }
      if (gInput.mouseRightPressed && rs.choiceCancelCase != -1) {
        cursorIndex = rs.choiceCancelCase;
        Close();
        PlaySystemSe(sys.choiceCancelSe);
      }
    }
    rs.choiceWindowValue = cursorIndex;
    return;
  }
  // With nothing to open, a window still marked active is shut once, and -1 is reported.
  if (rs.choiceText.empty()) {
    if (active) {
      active = 0;
      rs.windowOpen = 0;
    }
    rs.choiceWindowValue = -1;
    return;
  }
  open = 1;
  rs.windowOpen = 1;
  active = 1;
  startDelay = 4;
  Open();
  // Mode 0 hides the frame, since Draw needs a nonzero fade; mode 1 fades it in; other values keep
  // the previous fade.
  if (sys.showChoiceWindow == 0) {
    fadeMode = 0;
    fade = 0;
  } else if (sys.showChoiceWindow == 1) {
    fadeMode = 1;
  }
  const int32_t s = gPixelScale;
  // Unset positions centre the box. For x, tile 32 and text width 200 give 320 - 100 = 220; y is
  // centred on 170 / s. The text origin is in screen pixels, hence the factor s.
  boxX = (sys.choiceBoxX == -1 ? 10 * gTileSize : sys.choiceBoxX) - textWidth / 2;
  boxY = sys.choiceBoxY == -1 ? 170 / s - textBottom / 2 : sys.choiceBoxY;
  if (gDataVersion >= 230) {
    text.originX = static_cast<float>(boxX * s);
    text.originY = static_cast<float>((boxY + sys.choiceMarginY) * s);
  } else {
    // Older data insets the text by 40% of a tile plus 2; a 32-pixel tile gives an inset of 12 +
    // 2.
    const int32_t t = gTileSize * 4 / 10;
    text.originX = static_cast<float>((boxX + t + 2) * s);
    text.originY = static_cast<float>((boxY + t + 2) * s);
  }
}

void Game_ChoiceWindow::FrameBox(int32_t box[4]) const {
  const Game_System& sys = gGameSystem;
  if (gDataVersion >= 230) {
    box[0] = boxX - sys.choiceMarginX;
    box[1] = boxY;
    box[2] = boxX + sys.choiceMarginX + textWidth;
    box[3] = boxY + 2 * sys.choiceMarginY + textBottom;
    return;
  }
  // With 32-pixel tiles (k = 1), the right edge is textWidth + 3 past boxX and the bottom is
  // textBottom + 2 below boxY. With 48-pixel tiles these become 16 and 12.
  const int32_t k = OldLayoutClass();
  box[0] = boxX - If(k == 0, 1);
  box[1] = boxY;
  box[2] = boxX + textWidth + 16 - If(k < 3, 3) - If(k < 2, 10) - If(k == 0, 11);
  box[3] = boxY + textBottom + 12 - If(k < 3, 10) - If(k == 0, 12) +
           If(k == 2 && (gDataVersion == 228 || gDataVersion == 229), 6);
}

void Game_ChoiceWindow::CursorBox(int32_t i, int32_t box[4]) const {
  const int32_t top =
      static_cast<size_t>(i) < text.lineTops.size() && i >= 0 ? text.lineTops[static_cast<size_t>(i)] : 0;
  const int32_t height = LineHeight(i);
  if (gDataVersion >= 230) {
    const int32_t s = std::max(1, gPixelScale);
    // Padding shrinks with the pixel scale: a margin of 8 at scale 2 gives p = 2 and q = 1.
    const int32_t p = std::min(gGameSystem.choiceMarginX, 4) / s;
    const int32_t q = 3 / s;
    box[0] = boxX - p;
    box[2] = boxX + textWidth + p;
    box[1] = boxY + top - q + gGameSystem.choiceMarginY;
    box[3] = boxY + top + height + q + gGameSystem.choiceMarginY;
    return;
  }
  // With 48-pixel tiles (k = 3), t4 = 19 and t2 = 9, so the box starts 15 right of boxX and ends 2
  // past the text width.
  const int32_t k = OldLayoutClass();
  const int32_t t4 = gTileSize * 4 / 10;
  const int32_t t2 = gTileSize * 2 / 10;
  box[0] = boxX + t2 + t4 - 13 + If(k < 3, 5) + If(k == 0, 5);
  box[2] = boxX + textWidth + 21 - t4 - If(k == 0, 12) - If(k < 2, 10) - If(k < 3, 8);
  box[1] = boxY + top + t4 + If(k == 0, 1);
  box[3] = boxY + top + height + 3 + t4;
}

// Cells first..first+8 are the 3 x 3 parts, row by row. Corners keep their cw x ch size, edges and
// centre stretch, and every coordinate is multiplied by the pixel scale. With fewer than nine
// cells from first, nothing is drawn.
void Game_ChoiceWindow::DrawNineParts(const std::vector<int32_t>& cells, size_t first, int32_t cw, int32_t ch,
                                      const int32_t box[4]) {
  if (cells.size() < first + 9) return;
  const int32_t s = gPixelScale;
  const int32_t l = box[0], t = box[1], r = box[2], b = box[3];
  const auto part = [&](size_t cell, int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    PlatformDrawImageStretched(x1 * s, y1 * s, x2 * s, y2 * s, cells[first + cell - 1], 1);
  };
  part(1, l, t, l + cw, t + ch);
  part(3, r - cw, t, r, t + ch);
  part(2, l + cw, t, r - cw, t + ch);
  part(4, l, t + ch, l + cw, b - ch);
  part(6, r - cw, t + ch, r, b - ch);
  part(5, l + cw, t + ch, r - cw, b - ch);
  part(7, l, b - ch, l + cw, b);
  part(9, r - cw, b - ch, r, b);
  part(8, l + cw, b - ch, r - cw, b);
}

void Game_ChoiceWindow::Draw() {
  if (!active) return;
  if (fade != 0 && frameLoaded) {
    if (fade == 255) {
      PlatformSetBlendMode(0, 255);
    } else {
      PlatformSetBlendMode(1, fade);
    }
    int32_t box[4];
    FrameBox(box);
    DrawNineParts(frameCells.handles(), 1, frameCellWidth, frameCellHeight, box);
  }
  if ((fadeMode == 0 || fade == 255) && cursorIndex >= 0 && cursorLoaded) {
    PlatformSetBlendMode(gGameSystem.choiceCursorBlend + 1, blinkLevel);
    const int32_t f = std::min(cursorTick / kTicksPerCursorFrame, cursorFrames - 1);
    int32_t box[4];
    CursorBox(cursorIndex, box);
    // Frame f uses cells 1 + 9f onward; f = 2 starts at cell 19, and cell 0 is the whole image.
    DrawNineParts(cursorCells.handles(), 1 + 9 * static_cast<size_t>(f), cursorCellWidth, cursorCellHeight, box);
  }
  // Blending is reset so the text draws opaque. The text stays hidden until the start delay is
  // over.
  PlatformSetBlendMode(0, 255);
  if (startDelay <= 0) text.Draw(1, 0.0, 1.0, 1.0);
}

void Game_ChoiceWindow::Close() {
  Game_RunState& rs = gGameRunState;
  text.pendingText.clear();
  open = 0;
  active = 0;
  // The waiter receives the result + 2. When choiceIndent is -1 no one is waiting, and nothing is
  // handed.
  if (rs.choiceIndent != -1) HandChoiceToWaiter(rs.choiceWaiter, rs.choiceIndent, cursorIndex + 2);
  rs.choiceText.clear();
  rs.choiceIndent = -1;
  rs.choiceWaiter = nullptr;
  rs.windowOpen = 0;
  rs.choiceCloseRequest = 0;
  rs.messageCloseRequest = 0;
  closeCountdown = 0;
  rs.messageFollowMode = rs.choicesWithMessage ? kMessageFollowClose : kMessageFollowNone;
}
