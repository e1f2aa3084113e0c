/*
 * Sets the window title on each drawn frame from counters kept in one file-level state: a
 * per-second drawn-frame rate, the values shown last, and a ring of recent command counts.
 * UpdateTitleBar first lets ScaleWarning hold the title for a few seconds after the window scale
 * changes. It then follows gTitleInfoMode: the normal title once per switch, the information line
 * only when a shown value changed, or, in test play, the timing line every fifth frame. The text
 * builders depend only on their arguments and the message catalogue, not on the shared state.
 */
#include "app/title_bar.h"

#include <algorithm>
#include <array>

#include "app/data_overlay.h"
#include "app/frame_clock.h"
#include "app/game_scene.h"
#include "app/program_globals.h"
#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/game_data/game_basic_data.h"
#include "input/input_state.h"
#include "input/replay_log.h"
#include "platform/platform.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "state/shell_values.h"

namespace {

struct TitleBarState {
  // Frames drawn since secondStart; copied to drawnRate once a full second has passed.
  int32_t drawnCount = 0;
  int32_t drawnRate = 0;
  bool started = false;
  int32_t secondStart = 0;
  // The window scale seen last; a change restarts the warning.
  double lastScale = 1.0;
  int32_t warningEnd = 0;
  int32_t warningSeconds = 0;
  int32_t lastMode = kTitleBarNone;
  int32_t lastShownDrawn = 60;
  int32_t lastShownInternal = 60;
  int32_t lastShownSkip = -1;
  // Ring of the last five recorded command counts; peakIndex is the next slot to write.
  std::array<int32_t, 5> commandPeaks{};
  int32_t peakIndex = 0;
};

TitleBarState gTitleBar;

const char* OnOff(bool on) { return on ? "ON" : "OFF"; }

// Whole milliseconds and tenths of a microsecond count.
int64_t Ms(int64_t us) { return us / 1000; }
// For example, 12345 microseconds give Ms 12 and Tenths 3, shown as 12.3.
int64_t Tenths(int64_t us) { return us % 1000 / 100; }

std::string TimingLine() {
  TitleBarState& t = gTitleBar;
  const auto& durations = gGameRunState.frameStartTimes;
  // The longest recorded frame time, at least 0; the peak of the command ring below is found the
  // same way.
  int64_t longest = std::max<int64_t>(durations[0], 0);
  for (size_t i = 1; i < durations.size(); ++i) longest = std::max(longest, durations[i]);
  // Each call stores this frame's command count, so the peak covers the last five timing lines,
  // which are built every fifth drawn frame.
  t.commandPeaks[static_cast<size_t>(t.peakIndex)] = gGameRunState.frameCommandCount;
  t.peakIndex = (t.peakIndex + 1) % 5;
  int32_t peak = std::max(t.commandPeaks[0], 0);
  for (size_t i = 1; i < t.commandPeaks.size(); ++i) peak = std::max(peak, t.commandPeaks[i]);
  const int32_t skip = gGameSystem.frameSkipLevel;
  // Any skip level above 1 is shown as Skipx3.
  const char* skipText = skip == 0 ? "NoSkip" : skip == 1 ? "Skipx2" : "Skipx3";
  int32_t mouseX = 0;
  int32_t mouseY = 0;
  PlatformGetMousePosition(&mouseX, &mouseY);
  // Mouse coordinates are divided by the pixel scale, taken as at least 1.
  const int32_t scale = std::max(gPixelScale, 1);
  return FormatText(
      GetMessageText("FPS[描画%d=%I64d.%I64dms<%s>/内部%d]ﾏｳｽX%d Y%d/ｽﾌﾟﾗｲﾄ%d枚 [(%d.%dk)Ev処理]=%s"),
      {t.drawnRate, Ms(gDrawDuration), Tenths(gDrawDuration), skipText, gGameSystem.programFps, mouseX / scale,
       mouseY / scale, PlatformGetImageHandleCount(), peak / 1000, peak % 1000 / 100, UpdateTimeText(longest)});
}

// The scale warning; true while it holds the title (the call ends early).
bool ScaleWarning(int32_t now) {
  TitleBarState& t = gTitleBar;
  const double scale = PlatformGetWindowScale();
  // Any scale change, even back to 1.0, restarts a 3.5-second window, but the warning shows only
  // while the scale is not 1.0.
  if (scale != t.lastScale) {
    t.warningEnd = now + 3500;
    t.lastScale = scale;
  }
  if (now < t.warningEnd && scale != 1.0) {
    // Switching the info mode during the warning ends it at once; warningSeconds -1 makes the next
    // call clear lastMode, so the title is rewritten.
    if (gTitleInfoMode != t.lastMode) {
      t.warningEnd = now;
      t.warningSeconds = -1;
      return false;
    }
    const int32_t seconds = (t.warningEnd - now) / 1000;
    // The title is rewritten only when the whole-second countdown changes, for example from 3 at
    // 3500 ms left to 2 below 3000.
    if (seconds != t.warningSeconds) {
      t.warningSeconds = seconds;
      PlatformSetWindowTitleUtf8(FormatText(
          GetMessageText(
              "画面が停止した場合は「F4:元サイズ」か「F11：全画面化」を押してプレイを続けてください。[消去まで %d 秒]"),
          {seconds}));
    }
    // In the last second the warning gives up the title and clears lastMode, so the normal title
    // is written again.
    if (t.warningSeconds >= 1) return true;
    t.lastMode = kTitleBarNone;
    return false;
  }
  if (t.warningSeconds != 0) {
    t.warningSeconds = 0;
    t.lastMode = kTitleBarNone;
  }
  return false;
}

}  // namespace

std::string NormalTitleText(const std::string& title, const std::string& addition, bool softwareMode,
                            bool lockAvailable, bool lockOn) {
  const std::string software = softwareMode ? GetMessageText("【ソフトウェアモード】") : std::string();
  if (lockAvailable) {
    return FormatText(GetMessageText("%s%s 　%s　 F4:画面変更 / F8:情報変更 / F9:カーソルロック[%s]"),
                      {title, addition, software, OnOff(lockOn)});
  }
  return FormatText(GetMessageText("%s%s 　%s　 F4:画面変更 / F8:情報変更"), {title, addition, software});
}

std::string InfoLineText(int32_t drawnRate, int32_t internalRate, int32_t frameSkip, bool lockAvailable, bool lockOn) {
  // Skip levels above 1 all use the third text; the empty argument fills the second %s.
  const char* speedKey = frameSkip == 0   ? "高スペック用/なめらか"
                         : frameSkip == 1 ? "中スペック用/ノーマル"
                                          : "低スペック用/ガクガク";
  const std::string& speed = GetMessageText(speedKey);
  if (lockAvailable) {
    return FormatText(GetMessageText("[描画FPS%d/内部FPS%d] [%s%s]　 F8:情報変更 / F9:カーソルロック[%s]"),
                      {drawnRate, internalRate, speed, "", OnOff(lockOn)});
  }
  return FormatText(GetMessageText("[描画FPS%d/内部FPS%d] [%s%s]　 F8:情報変更"), {drawnRate, internalRate, speed, ""});
}

std::string UpdateTimeText(int64_t updateUs) {
  std::string text = FormatText("%I64d.%I64d", {Ms(updateUs), Tenths(updateUs)}) + "ms";
  int32_t marks = 0;
  // Marks: one bar for each of the first 10 ms, a block for each multiple of 3 up to 25, then a
  // star for each multiple of 5, never more than 21 marks; for example, 31 ms gives 10 bars,
  // blocks at 12, 15, 18, 21 and 24, and a star at 30.
  for (int64_t i = 0; i < Ms(updateUs) && marks < 21; ++i) {
    if (i < 10) {
      text += "|";
      ++marks;
    } else if (i <= 25) {
      if (i % 3 == 0) {
        text += GetMessageText("■");
        ++marks;
      }
    } else if (i % 5 == 0) {
      text += GetMessageText("★");
      ++marks;
    }
  }
  return text;
}

void ResetTitleBar() { gTitleBar = TitleBarState(); }

void UpdateTitleBar() {
  TitleBarState& t = gTitleBar;
  const int32_t now = PlatformGetTimeMs();
  // The first call starts the one-second counting window.
  if (!t.started) {
    t.started = true;
    t.secondStart = now;
  }
  ++t.drawnCount;
  // While the warning holds the title, only the frame count advances; the rate window and the mode
  // handling wait.
  if (ScaleWarning(now)) {
    t.lastMode = gTitleInfoMode;
    return;
  }
  // Once a second has passed, the frames counted become the shown rate; for example, 60 frames in
  // 1000 ms give 60.
  if (now - t.secondStart >= 1000) {
    t.drawnRate = t.drawnCount;
    t.drawnCount = 0;
    t.secondStart = now;
  }
  if (gReplayPlaying) {
    const int32_t frames = gReplayLog.playedFrames;
    // Replay time from the played frames at 60 per second: an hour is 216000 frames, a minute
    // 3600, a second 60.
    PlatformDrawText(
        530, 460, FormatText("%.2i:%.2i:%.2i", {frames / 216000, frames % 216000 / 3600, frames % 3600 / 60}).c_str(),
        PlatformGetColorCode(235, 235, 255));
  }
  const bool lockAvailable = gGameRunState.cursorClipEnabled == 1;
  const bool lockOn = gGameRunState.cursorClip == 1;
  const int32_t mode = gTitleInfoMode;
  // The normal title is written only on entering the mode or on a rebuild request, and the rebuild
  // mode then drops back to plain normal.
  if ((mode == kTitleBarNormal && t.lastMode != kTitleBarNormal) || mode == kTitleBarRebuildNormal) {
    PlatformSetWindowTitleUtf8(NormalTitleText(gGameBasicData.Title(), gGameBasicData.TitleAddition(),
                                               gSoftModeFlag >= 1, lockAvailable, lockOn));
    gTitleInfoMode = kTitleBarNormal;
  } else if ((mode == kTitleBarInfoLine || mode == kTitleBarRebuildInfoLine) && !gTestPlay) {
    TickFrameClock(false);
    const int32_t internal = gGameSystem.programFps;
    const int32_t skip = gGameSystem.frameSkipLevel;
    if (!(mode == t.lastMode && t.drawnRate == t.lastShownDrawn && internal == t.lastShownInternal &&
          skip == t.lastShownSkip)) {
      PlatformSetWindowTitleUtf8(InfoLineText(t.drawnRate, internal, skip, lockAvailable, lockOn));
      t.lastShownDrawn = t.drawnRate;
      t.lastShownInternal = internal;
      t.lastShownSkip = skip;
    }
  } else if (mode == kTitleBarInfoLine || mode == kTitleBarRebuildInfoLine) {
    gTitleInfoMode = kTitleBarInfoLine;
    if (t.drawnCount % 5 == 0) {
      TickFrameClock(false);
      PlatformSetWindowTitleUtf8(TimingLine());
    }
  }
  if (gTestPlay && gInput.f8Held) DrawDataOverlay();
  // Remembered so that the next call can tell a mode switch.
  t.lastMode = gTitleInfoMode;
}
