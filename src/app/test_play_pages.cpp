/*
 * Draws the two test-play pages over a captured still of the screen and runs their own input loops
 * until the player leaves. The picture list gathers the pictures, optionally only those under the
 * mouse, and splits them into pages of perPage entries with four text rows each. It redraws only
 * when PictureListPoll reports a turned page, and the page reached is kept in gKeptPicturePage for
 * the next call. The variable lists build every entry from the system database and variables, lay
 * them out in 320-pixel columns, and pause in WaitForNextPage whenever a page fills; further
 * passes shifted by gVariableListOffset show columns wider than the screen. Both loops use Poll,
 * which leaves at once when the window closes, and IdleScript, which ends them under the headless
 * backend.
 */
#include "app/test_play_pages.h"

#include <algorithm>
#include <string>
#include <vector>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/database/database.h"
#include "data/error_report.h"
#include "data/text/text_code_escapes.h"
#include "data/text/text_utils.h"
#include "input/input_state.h"
#include "platform/backends/backend.h"
#include "platform/owned_handle.h"
#include "platform/platform.h"
#include "presentation/game_pictures.h"
#include "presentation/picture_parameters.h"
#include "state/game_system.h"
#include "state/game_variables.h"
#include "state/main_state.h"
#include "state/run_state.h"
#include "state/shell_values.h"
#include "world/game_map.h"

namespace {

// Milliseconds each Poll waits before reading input, so a page loop runs at roughly 62 polls a
// second.
constexpr int32_t kPollMs = 16;
// Font size PageScreen::Leave puts back; the pages themselves draw at size 11.
constexpr int32_t kDefaultFontSizeAfterPage = 16;

// Page the picture list was on when it was last left normally; ShowPictureDetailList clamps it to
// the current last page before using it.
int32_t gKeptPicturePage = 0;
// Horizontal shift in pixels subtracted from every x the variable lists draw; it grows between
// passes so that wide lists move left.
int32_t gVariableListOffset = 0;

// The still of the screen a page is drawn over, and the page's font.
struct PageScreen {
  OwnedHandle still;

  // Captures the whole screen before anything of the page is drawn, then sets the page's font and
  // full draw brightness, which stay set until the page is left.
  PageScreen() {
    still.reset(PlatformMakeDrawTarget(gScreenWidth, gScreenHeight));
    PlatformCaptureScreen(0, 0, gScreenWidth, gScreenHeight, still.get());
    PlatformSetDefaultFont(GetMessageText("Meiryo"));
    PlatformSetDefaultFontSize(11);
    PlatformSetDefaultFontType(2);
    PlatformSetDefaultFontThickness(5);
    PlatformSetDrawBrightness(255, 255, 255);
  }
  // The still and a dark veil over it.
  void Background() const {
    PlatformSetBlendMode(0, 255);
    PlatformDrawImage(0, 0, still.get(), 0);
    // Blend mode 1 at 190 draws the filled black box part-transparent; mode 0 at 255 is put back
    // afterwards so later drawing is opaque again.
    PlatformSetBlendMode(1, 190);
    PlatformDrawBox(0, 0, gScreenWidth, gScreenHeight, PlatformGetColorCode(0, 0, 0), 1);
    PlatformSetBlendMode(0, 255);
  }
  // Only the font size is put back; the font face, type and thickness set by the constructor stay
  // as they are.
  void Leave() const { PlatformSetDefaultFontSize(kDefaultFontSizeAfterPage); }
};

// One poll of a page: the input state, then the window's messages. False
// when the window was closed (the game ends) or, headless, when the input
// script has nothing more to press.
bool Poll() {
  PlatformWait(kPollMs);
  gInput.Update();
  // A nonzero result from the message pump means the window closed; the main state is set to quit
  // so the game loop ends once the page returns.
  if (PlatformProcessMessages() != 0) {
    gGameRunState.mainState = kMainQuit;
    return false;
  }
  return true;
}

// Headless, nobody is at the keys once the input script has had nothing
// due for two polls (the events of the last poll are read by the next).
struct IdleScript {
  int32_t polls = 0;
  bool Idle() {
    // Under any other backend the script never counts as idle, so pages wait for real input.
    if (PlatformBackendName() != "headless") return false;
    // The count restarts whenever some input event is still due, so two quiet polls in a row are
    // needed.
    polls = PlatformHeadlessDueInputEvents() == 0 ? polls + 1 : 0;
    return polls >= 2;
  }
};

// A held key counts polls while it stays down.
struct HoldCount {
  int32_t polls = 0;
  bool Passes(bool held, int32_t limit) {
    // Any poll with the key up resets the count; with limit 30, the 31st consecutive held poll is
    // the first to pass.
    polls = held ? polls + 1 : 0;
    return polls > limit;
  }
};

uint32_t Colour(int32_t r, int32_t g, int32_t b) { return PlatformGetColorCode(r, g, b); }

void Text(int32_t x, int32_t y, const std::string& text, uint32_t colour) {
  PlatformDrawText(x, y, text.c_str(), colour);
}

// ---------------------------------------------------------------------------
// Picture detail list

// A picture's value between its start and its target, as the picture
// shows it now.
double Current(double target, double start, const Game_Picture& p) {
  // The remaining frames are clamped at 0 and the total at 1, so a finished move gives the target
  // and a zero total cannot divide by zero. Example: target 100, start 0 and 10 of 40 frames left
  // give 100 + (0 - 100) * 10 / 40 = 75.
  const int32_t left = std::max(p.moveFramesLeft, 0);
  const int32_t frames = std::max(p.moveFrames, 1);
  return target + (start - target) * left / frames;
}

// Builds the location text for a picture's last show or move. Each part is left out when its value
// is -1, so an all -1 location gives an empty string; the move flag only changes the map-event
// label.
std::string LocationText(int32_t mapId, int32_t mapEvent, int32_t commonEvent, int32_t line, bool move) {
  std::string text;
  if (mapEvent != -1) text += " Map" + std::to_string(mapId) + (move ? " MapEv" : " Ev") + std::to_string(mapEvent);
  if (commonEvent != -1) text += GetMessageText(" コモン") + std::to_string(commonEvent);
  if (line != -1) text += " / " + std::to_string(line) + GetMessageText("行 ");
  return text;
}

std::string AnchorName(int32_t anchor) {
  static const char* const kNames[] = {"左上", "中心", "左下", "右上", "右下", "中央上", "中央下"};
  // Anchor values outside 0 to 6 give an empty name rather than reading past the table.
  return anchor >= 0 && anchor < 7 ? GetMessageText(kNames[anchor]) : std::string();
}

// The text of a picture's first row: a string picture's text as escapes,
// at most 150 bytes, line feeds written as \n; else its file name.
std::string PictureText(const Game_Picture& p) {
  // Any value other than 1 counts as a file picture.
  if (p.isStringPicture != 1) return p.fileName;
  std::string text = TextCodesToEscapes(p.textBlock.pendingText);
  // The 150-byte cut comes before line feeds are expanded, so the result can exceed 150 bytes once
  // each line feed becomes two characters; carriage returns are dropped.
  if (text.size() > 150) text.resize(150);
  std::string out;
  for (char c : text) {
    if (c == '\n') {
      out += "\\n";
    } else if (c != '\r') {
      out += c;
    }
  }
  return out;
}

// Draws one four-row entry: a position row with a sketch of the picture's area, a row of
// parameters, a row with the events that last showed and moved it, and a separator line. Here d is
// the row height and sketchScale the divisor that shrinks screen coordinates into the sketch box.
void DrawPictureEntry(const Game_Picture& p, int32_t y, int32_t d, int32_t sketchScale) {
  const uint32_t white = Colour(255, 255, 255);
  const uint32_t light = Colour(220, 220, 220);
  const uint32_t outline = Colour(255, 105, 105);
  // A scale below 1 is taken as 1, so the sketch divisions never divide by zero.
  const int32_t s = std::max(sketchScale, 1);
  // Corner mode 0 is a picture placed by position and zoom; any other value is drawn from its four
  // free corners.
  if (p.cornerMode == 0) {
    double x = Current(p.targetX, p.startX, p) + p.effectOffsetX;
    double py = Current(p.targetY, p.startY, p) + p.effectOffsetY;
    // Pictures linked to scrolling are shown shifted by a quarter of the map scroll.
    if (p.scrollLinked) {
      x -= gMap.scrollX / 4;
      py -= gMap.scrollY / 4;
    }
    int32_t width = p.cellWidth;
    int32_t height = p.cellHeight;
    // Shape pictures report their size as divisions times the current zoom percent, for example 4
    // divisions at 150 give 6; other pictures report their cell size.
    if (p.isShapePicture == 1) {
      width = static_cast<int32_t>(p.divisionsX * Current(p.zoomX, p.startZoomX, p) / 100);
      height = static_cast<int32_t>(p.divisionsY * Current(p.zoomY, p.startZoomY, p) / 100);
    }
    const char* kind = p.isStringPicture == 1 ? "文字列:" : p.isShapePicture == 1 ? "ウィンドウ:" : "ファイル:";
    Text(0, y,
         FormatText(GetMessageText("■ID: %d / X:%d Y:%d [%s] サイズ=X:%d Y:%d / %s%s"),
                    {p.number, static_cast<int32_t>(x), static_cast<int32_t>(py), AnchorName(p.anchor), width, height,
                     GetMessageText(kind), PictureText(p)}),
         white);
    // The sketch box starts at x 630 on screens wider than 800, else at 500, and is 30 pixels high
    // with the screen's aspect ratio; for example, 640x480 gives a box 40 pixels wide.
    const int32_t x0 = gScreenWidth > 800 ? 630 : 500;
    PlatformDrawBox(x0 - 1, y - 1, x0 + gScreenWidth * 30 / std::max(gScreenHeight, 1) + 1, y + 31,
                    Colour(155, 155, 155), 0);
    // The picture's drawn rectangle, divided by the sketch scale, is filled half-transparent and
    // then outlined opaque.
    const int32_t l = x0 + static_cast<int32_t>(p.drawLeft / s);
    const int32_t t = y + static_cast<int32_t>(p.drawTop / s);
    const int32_t r = x0 + static_cast<int32_t>(p.drawRight / s);
    const int32_t b = y + static_cast<int32_t>(p.drawBottom / s);
    PlatformSetBlendMode(1, 120);
    PlatformDrawBox(l, t, r, b, Colour(205, 105, 105), 1);
    PlatformSetBlendMode(0, 255);
    PlatformDrawBox(l, t, r, b, outline, 0);
  } else {
    int32_t cx[4];
    int32_t cy[4];
    for (size_t i = 0; i < 4; ++i) {
      cx[i] = static_cast<int32_t>(Current(p.cornerX[i], p.startCornerX[i], p));
      cy[i] = static_cast<int32_t>(Current(p.cornerY[i], p.startCornerY[i], p));
    }
    Text(0, y,
         FormatText(GetMessageText("■ID: %d / 左上[%d,%d] 右上[%d,%d] 左下[%d,%d] 右下[%d,%d] / %s%s"),
                    {p.number, cx[0], cy[0], cx[1], cy[1], cx[2], cy[2], cx[3], cy[3], GetMessageText("自由変形:"),
                     p.fileName}),
         white);
    // Free-corner pictures use a fixed 42-pixel box at x 550, whatever the screen size.
    PlatformDrawBox(549, y - 1, 591, y + 31, Colour(155, 155, 155), 0);
    int32_t sx[4];
    int32_t sy[4];
    for (size_t i = 0; i < 4; ++i) {
      sx[i] = 550 + cx[i] / s;
      sy[i] = y + cy[i] / s;
    }
    const uint32_t fill = Colour(105, 55, 55);
    // The quad is filled as two triangles split along the diagonal from corner 0 to corner 3, with
    // the corners in the order the text row labels them, so the outline runs 0, 1, 3, 2.
    PlatformDrawTriangle(sx[0], sy[0], sx[1], sy[1], sx[3], sy[3], fill, 1);
    PlatformDrawTriangle(sx[0], sy[0], sx[3], sy[3], sx[2], sy[2], fill, 1);
    PlatformDrawLine(sx[0], sy[0], sx[1], sy[1], outline);
    PlatformDrawLine(sx[1], sy[1], sx[3], sy[3], outline);
    PlatformDrawLine(sx[3], sy[3], sx[2], sy[2], outline);
    PlatformDrawLine(sx[2], sy[2], sx[0], sy[0], outline);
  }
  // The delay shown is the first value of the first queue entry, and only when the queue holds
  // more than one entry; otherwise it is 0.
  const int32_t delay = p.queueValues.size() > 1 && !p.queueValues[0].empty() ? p.queueValues[0][0] : 0;
  Text(0, y + d,
       FormatText(GetMessageText("　不透明度:%d / 角度:%d / 拡大率 横%d％ 縦%d％ /動作フレーム:残%d(ディレイ:%d)"),
                  {static_cast<int32_t>(Current(p.opacity, p.startOpacity, p)),
                   static_cast<int32_t>(Current(p.angle, p.startAngle, p)),
                   static_cast<int32_t>(Current(p.zoomX, p.startZoomX, p)),
                   static_cast<int32_t>(Current(p.zoomY, p.startZoomY, p)), std::max(p.moveFramesLeft, 0), delay}),
       light);
  Text(0, y + 2 * d,
       FormatText(GetMessageText("　最後に[表示]したEv 【%s】 /  最後に[移動]したEv 【%s】"),
                  {LocationText(p.showMapId, p.showMapEvent, p.showCommonEvent, p.showLine, false),
                   LocationText(p.moveMapId, p.moveMapEvent, p.moveCommonEvent, p.moveLine, true)}),
       light);
  // The separator stops 30 pixels short of the right edge and never runs past x 770.
  PlatformDrawLine(0, y + 3 * d + 4, std::min(gScreenWidth - 30, 770), y + 3 * d + 4, Colour(127, 127, 255));
}

// Redraws the whole page from the still each time, so nothing of the previous page remains.
void DrawPicturePage(const PageScreen& screen, const std::vector<const Game_Picture*>& listed, int32_t page,
                     int32_t perPage, int32_t d) {
  screen.Background();
  Text(0, 0, GetMessageText("■ピクチャ詳細一覧 (上下キー・ホイールでページ切り替え / キャンセル･Ctrlで抜ける）"),
       Colour(255, 255, 111));
  // The divisor maps screen coordinates into the 30-pixel-high sketch box; for example, height 480
  // at pixel scale 1 gives 16.
  const int32_t sketchScale = (gScreenHeight / 30) / std::max(gPixelScale, 1);
  const int32_t count = static_cast<int32_t>(listed.size());
  int32_t y = 2 * d;
  // Entries start at perPage * page and stop at the end of the list, or once y reaches 28 pixels
  // from the bottom; each entry takes four rows.
  for (int32_t i = perPage * page; i < count && y < gScreenHeight - 28; ++i, y += 4 * d)
    DrawPictureEntry(*listed[static_cast<size_t>(i)], y, d, sketchScale);
  // The footer shows the last number on this page, capped at the count, over the count; with no
  // pictures it reads 0 / 0.
  Text(0, y, FormatText(GetMessageText("■■■■  %d / %d ■■■■"), {std::min((page + 1) * perPage, count), count}),
       Colour(255, 255, 111));

  // The position bar: the part of the list this page shows.
  int32_t barX = -1;
  // The bar is drawn only for widths up to 640, at a fixed height of 470, or from 800, at the
  // screen height less 10; widths in between get no bar.
  int32_t barHeight = 470;
  if (gScreenWidth <= 640) {
    barX = 620;
  } else if (gScreenWidth >= 800) {
    barX = 780;
    barHeight = gScreenHeight - 10;
  }
  if (barX >= 0 && count > 0) {
    PlatformSetBlendMode(1, 190);
    PlatformDrawBox(barX, 5, barX + 16, 5 + barHeight, Colour(225, 225, 255), 0);
    // The filled part spans this page's share of the list. For example, count 10, perPage 4 and
    // page 2 on a 470 bar fill from 5 + 470 * 8 / 10 = 381 to 5 + 470 * 10 / 10 = 475.
    const int32_t top = 5 + barHeight * perPage * page / count;
    const int32_t bottom = 5 + barHeight * std::min(perPage * (page + 1), count) / count;
    PlatformDrawBox(barX, top, barX + 16, bottom, Colour(125, 125, 255), 1);
    PlatformSetBlendMode(0, 255);
  }
  PlatformFlipScreen();
}

// ---------------------------------------------------------------------------
// Variable lists

struct ListEntry {
  // Headings are drawn yellow, are not counted as shown values, and may run closer to a column's
  // bottom.
  bool heading;
  std::string text;
};

int32_t RowCount(int32_t type) { return gSystemDatabase.GetDataCount(type); }

std::string RowName(int32_t type, int32_t row) { return gSystemDatabase.GetDataName(type, row, 0); }

// Cuts by bytes, not by display width; texts of up to `bytes` bytes come back whole.
std::string FirstBytes(const std::string& text, size_t bytes) {
  return text.size() > bytes ? text.substr(0, bytes) : text;
}

// Builds every line of the variable lists in drawing order, headings included, and sets *total to
// the number of value rows the progress bar measures against.
std::vector<ListEntry> VariableEntries(int32_t* total) {
  std::vector<ListEntry> entries;
  *total = 0;
  entries.push_back({true, GetMessageText("■通常変数-----")});
  // One section of rows per variable set, each row showing the set, the row index, the value and
  // the name cut to 36 display columns.
  for (int32_t g = 0; g < kVariableSetCount; ++g) {
    const int32_t rows = RowCount(14 + g);
    *total += rows;
    for (int32_t i = 0; i < rows; ++i) {
      const std::string name = TruncateToDisplayWidth(RowName(14 + g, i), 36, true);
      entries.push_back({false, FormatText(GetMessageText("■V%d-%.2i:%5d(%s)"),
                                           {g, i, GetVariable(2000000 + 100000 * g + i), name})});
    }
  }
  // The three remaining sections, each with its heading and database type; the type also picks the
  // row format below.
  const struct {
    const char* heading;
    int32_t type;
  } sections[] = {{"■文字列変数---", 4}, {"■ｼｽﾃﾑ変数-----", 6}, {"■ｼｽﾃﾑ文字列(読み取り専用)---", 5}};
  for (const auto& section : sections) {
    entries.push_back({true, GetMessageText(section.heading)});
    const int32_t rows = RowCount(section.type);
    *total += rows;
    for (int32_t i = 0; i < rows; ++i) {
      const std::string name = RowName(section.type, i);
      std::string text;
      // String rows show at most 32 bytes of the value, and the whole line is then cut to 40
      // display columns, so a long name can be cut off.
      if (section.type == 4) {
        text =
            TruncateToDisplayWidth(FormatText(GetMessageText("●S%.2i:%s"),
                                              {i, FirstBytes(GetStringVariable(3000000 + i), 32) + "(" + name + ")"}),
                                   40, true);
      } else if (section.type == 6) {
        text = FormatText(GetMessageText("★Sys%.2i:%5d(%s)"),
                          {i, GetVariable(9000000 + i), TruncateToDisplayWidth(name, 36, true)});
      } else {
        text =
            TruncateToDisplayWidth(FormatText(GetMessageText("※SysS%.2i:%s"),
                                              {i, FirstBytes(GetStringVariable(9900000 + i), 32) + "(" + name + ")"}),
                                   40, true);
      }
      entries.push_back({false, text});
    }
  }
  return entries;
}

// Draws a frame along the bottom 10 pixels and fills the span from the value rows before this page
// up to those shown so far. For example, width 640, total 100, before 20 and shown 50 fill x 131
// to 320; with total 0 only the frame is drawn.
void DrawProgressBar(int32_t before, int32_t shown, int32_t total) {
  const int32_t h = gScreenHeight;
  const int32_t w = gScreenWidth;
  PlatformSetBlendMode(1, 190);
  PlatformDrawBox(5, h - 10, w - 5, h, Colour(225, 225, 255), 0);
  if (total > 0)
    PlatformDrawBox((w - 10) * before / total + 5, h - 10, (w - 10) * shown / total + 5, h, Colour(125, 125, 255), 1);
  PlatformSetBlendMode(0, 255);
}

// Waits for the confirm key or the left button (pressed, or held for more
// than 30 polls). False when the page must be left at once.
bool WaitForNextPage() {
  HoldCount hold;
  IdleScript script;
  for (;;) {
    // Headless, with nothing left to press, counts as confirming, so the lists still step through
    // every page and end.
    if (script.Idle()) return true;
    if (!Poll()) return false;
    const InputState& in = gInput;
    if (in.confirmPressed || in.mouseLeftPressed) return true;
    if (hold.Passes(in.confirmHeld || in.mouseLeftHeld, 30)) return true;
  }
}

// Each page's header shows the main interpreter's event, common event and line, shifted with the
// list offset.
void VariablesBackground(const PageScreen& screen) {
  screen.Background();
  const Game_Interpreter& main = gGameSystem.mainInterpreter;
  Text(-gVariableListOffset, 0,
       FormatText(GetMessageText("Ev%d CommonEv%d %d行"), {main.mapEvent, main.commonEvent, main.line}),
       Colour(255, 255, 255));
}

}  // namespace

void ResetTestPlayPages() {
  // Both kept values go back to 0 together.
  gKeptPicturePage = 0;
  gVariableListOffset = 0;
}

PictureListStep PictureListPoll(const InputState& in, PictureListKeys& keys, int32_t count, int32_t perPage,
                                int32_t* page) {
  // A hold counter passes once a key has been held for more than 12 polls; because the caller
  // resets keys after each turn, a held key turns once every 13 polls.
  const auto held = [](int32_t& polls, bool down, int32_t limit) {
    polls = down ? polls + 1 : 0;
    return polls > limit;
  };
  const bool forwardHeld = held(keys.forwardPolls, in.confirmHeld || in.mouseLeftHeld || in.downHeld, 12);
  const bool backHeld = held(keys.backPolls, in.upHeld != 0, 12);
  // The confirm key and the left button leave from the last page; down and
  // the wheel only turn.
  const bool mayLeave =
      in.confirmPressed || in.mouseLeftPressed || (forwardHeld && (in.confirmHeld || in.mouseLeftHeld));
  const bool forward = mayLeave || in.downPressed || in.wheel < 0 || forwardHeld;
  if (forward) {
    // Forward input turns the page only while another page follows. For example, with count 10 and
    // perPage 4, page 1 turns since 10 > 8, but page 2 does not since 10 > 12 fails.
    if (count > (*page + 1) * perPage) {
      ++*page;
      return PictureListStep::kTurned;
    }
    // Forward input on the last page leaves only when it came from confirm or the left button;
    // down or the wheel there falls through to the back and cancel checks.
    if (mayLeave) {
      *page = 0;
      return PictureListStep::kLeave;
    }
  }
  // Up, the wheel turned up, or a held up key turn back, never below page 0.
  if ((in.upPressed || in.wheel > 0 || backHeld) && *page > 0) {
    --*page;
    return PictureListStep::kTurned;
  }
  // A Ctrl press, or cancel or the right button merely held, leaves from any page without
  // resetting *page.
  if (in.ctrlPressed || in.cancelHeld || in.mouseRightHeld) return PictureListStep::kLeave;
  return PictureListStep::kStay;
}

void ShowPictureDetailList() {
  if (!gTestPlay) return;
  // The row height is 9 for 16-pixel tiles at pixel scale 1, else 10; every entry takes four rows.
  const int32_t d = gTileSize == 16 && gPixelScale == 1 ? 9 : 10;
  // Shift or the middle button held as the list opens limits it to pictures under the mouse.
  const bool underMouseOnly = gInput.shiftHeld || gInput.mouseMiddleHeld;
  // The filter is the pictures' own mouse-over test, at the position the
  // mouse had as the list opened (the list is made before any poll).
  std::vector<const Game_Picture*> listed;
  for (const auto& picture : gPictures.pictures) {
    if (!underMouseOnly || GetPictureParameter(*picture, 8) == 1) listed.push_back(picture.get());
  }
  const int32_t count = static_cast<int32_t>(listed.size());
  // Entries per page fit the height above the 28-pixel margin, with at least one; for example,
  // height 480 and d 10 give 452 / 40 = 11.
  const int32_t perPage = std::max((gScreenHeight - 28) / (4 * d), 1);
  // With no pictures the last page is 0.
  const int32_t lastPage = std::max((count - 1) / perPage, 0);
  // The kept page is clamped because pictures may have gone since the list was last left.
  int32_t page = std::min(gKeptPicturePage, lastPage);

  PageScreen screen;
  DrawPicturePage(screen, listed, page, perPage, d);
  PictureListKeys keys;
  IdleScript script;
  for (;;) {
    if (script.Idle()) break;
    if (!Poll()) return;  // the program ends
    const PictureListStep step = PictureListPoll(gInput, keys, count, perPage, &page);
    if (step == PictureListStep::kLeave) break;
    if (step != PictureListStep::kTurned) continue;
    // Hold counts restart after each turn, so a key must be held another 13 polls before the next
    // turn.
    keys = PictureListKeys();
    DrawPicturePage(screen, listed, page, perPage, d);
  }
  // Kept only when the list is left normally; a window close returns early and skips this and
  // Leave.
  gKeptPicturePage = page;
  screen.Leave();
}

namespace {

// One pass over the lists at the current offset; false when the page must
// be left at once. `lastColumn` is the x of the last entry's column.
bool VariableListsPass(const PageScreen& screen, int32_t pageWidth, int32_t* lastColumn) {
  int32_t total = 0;
  // The entries and their total are rebuilt on every pass.
  const std::vector<ListEntry> entries = VariableEntries(&total);
  VariablesBackground(screen);
  int32_t x = 0;
  int32_t y = 10;
  int32_t shownBefore = 0;
  int32_t shown = 0;
  for (const ListEntry& entry : entries) {
    // A column ends once the next row would start within 28 pixels of the bottom, or 8 for a
    // heading; the next column is 320 pixels to the right and starts at y 0.
    if (y >= gScreenHeight - (entry.heading ? 8 : 28)) {
      x += 320;
      y = 0;
    }
    // When a new column would start at or beyond pageWidth, the full page is shown with its
    // progress bar, and the pass waits before drawing on a fresh background.
    if (x >= pageWidth) {
      DrawProgressBar(shownBefore, shown, total);
      PlatformFlipScreen();
      if (!WaitForNextPage()) return false;
      VariablesBackground(screen);
      shownBefore = shown;
      x = 0;
      // The first column of every page starts below the header line.
      y = 10;
    }
    // The drawn x is shifted left by the offset, while page breaks still use the unshifted x.
    Text(x - gVariableListOffset, y, entry.text, entry.heading ? Colour(255, 255, 111) : Colour(255, 255, 255));
    y += 10;
    if (!entry.heading) ++shown;
  }
  DrawProgressBar(shownBefore, shown, total);
  PlatformFlipScreen();
  *lastColumn = x;
  return WaitForNextPage();
}

}  // namespace

void ShowVariableLists(uint8_t resetOffset) {
  if (!gTestPlay) return;
  if (resetOffset) gVariableListOffset = 0;
  const int32_t scale = std::max(gPixelScale, 1);
  // The screen width is rounded down to the pixel scale, 20 is added, and the result is rounded
  // down to whole 320-pixel columns, at least one; for example, width 800 at scale 1 gives 820 /
  // 320 = 2 columns, so 640.
  const int32_t pageWidth = std::max((gScreenWidth / scale * scale + 20) / 320 * 320, 320);
  PageScreen screen;
  for (;;) {
    int32_t lastColumn = 0;
    // A window close ends the pages at once, without restoring the font size.
    if (!VariableListsPass(screen, pageWidth, &lastColumn)) return;
    // Columns beyond the screen: the lists again, moved to the left.
    if (gVariableListOffset > lastColumn - gScreenHeight) break;
    // The offset moves by at most one page width and never past lastColumn plus six tiles at the
    // pixel scale. For example, lastColumn 960, tile 16, scale 1, pageWidth 640 and offset 0 give
    // min(1056, 640) = 640.
    gVariableListOffset = std::min(lastColumn + 6 * gTileSize * scale, pageWidth + gVariableListOffset);
  }
  screen.Leave();
}
