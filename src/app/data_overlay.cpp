/*
 * Draws the test-play data overlay in one pass on the current draw target, reading global game
 * state. A translucent black box covers the screen. Over it go a heading line of counts, the
 * running parallel common events, and the chain of the main interpreter through its first
 * children. Below them come the names of loaded pictures and sounds, a second column of sprite
 * names, and a darker bottom band of picture numbers. The blend mode is returned to (0, 255) after
 * each box, but the default font settings are left as set here.
 */
#include "app/data_overlay.h"

#include <string>
#include <utility>
#include <vector>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/database/database.h"
#include "platform/platform.h"
#include "presentation/game_pictures.h"
#include "presentation/graphic_cache.h"
#include "presentation/picture_image_cache.h"
#include "sound/sound_manager.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "state/shell_values.h"
#include "world/common_event_runner.h"
#include "world/game_map.h"

namespace {

// Row height in pixels for every list below.
constexpr int32_t kLine = 12;

void Text(int32_t x, int32_t y, const std::string& text, uint32_t colour) {
  PlatformDrawText(x, y, text.c_str(), colour);
}

// One entry of the running event chain: the map event or the common event
// and the line (the line of an interpreter with a child points past the call).
std::string ChainEntry(const Game_Interpreter& in) {
  const bool common = in.commonEvent != -1;
  const int32_t line = in.childInterpreters.empty() ? in.line : in.line - 1;
  // A map event fills only the first two %s with "Ev" and its number; a common event fills only
  // the last two. The unused pair stays empty.
  return FormatText(
      GetMessageText("<%s%s%s%s %d行>"),
      {common ? "" : "Ev", common ? std::string() : std::to_string(in.mapEvent),
       common ? GetMessageText(" ｺﾓﾝ") : std::string(), common ? std::to_string(in.commonEvent) : std::string(), line});
}

// The loaded BGM, BGS and SE by System Database id: ids below each kind's row
// count (System Database types 1 to 3) that hold a handle in the manager.
std::vector<std::pair<int32_t, int32_t>> LoadedDbSounds() {
  std::vector<std::pair<int32_t, int32_t>> loaded;
  for (int32_t kind = 0; kind < 3; ++kind) {
    const int32_t rows = gSystemDatabase.GetDataCount(kind + 1);
    for (const auto& [id, handle] : gSound.cache[static_cast<size_t>(kind)]) {
      if (id >= 0 && id < rows && handle != 0) loaded.emplace_back(kind, id);
    }
  }
  return loaded;
}

}  // namespace

void DrawDataOverlay() {
  const uint32_t heading = PlatformGetColorCode(255, 120, 120);
  const uint32_t white = PlatformGetColorCode(255, 255, 255);
  PlatformSetDrawBrightness(255, 255, 255);
  // Alpha 180 dims the game behind the text; normal blending is restored right after the box.
  PlatformSetBlendMode(1, 180);
  PlatformDrawBox(0, 0, gScreenWidth, gScreenHeight, PlatformGetColorCode(0, 0, 0), 1);
  PlatformSetBlendMode(0, 255);
  PlatformSetDefaultFont(GetMessageText("Meiryo"));
  PlatformSetDefaultFontSize(11);
  PlatformSetDefaultFontType(2);
  PlatformSetDefaultFontThickness(5);

  const std::vector<std::pair<int32_t, int32_t>> dbSounds = LoadedDbSounds();
  // The heading's sound count covers only the database sounds found above, not the file handles
  // listed further down.
  const int32_t loadedSounds = static_cast<int32_t>(dbSounds.size());
  Text(
      0, 0,
      FormatText(GetMessageText("[デバッグデータ]　　[ピクチャ %d(画像数%d)] ｽﾌﾟﾗｲﾄ数 %d / [音声数 %d]/ 現在マップ %d"),
                 {static_cast<int32_t>(gPictures.size()), static_cast<int32_t>(gPictureImages.size()),
                  PlatformGetImageHandleCount(), loadedSounds, gMap.mapId}),
      heading);

  Text(0, 22, GetMessageText("[実行中並列コモン]"), heading);
  // The first entry's column depends on gMessageLanguage: 160 for language 1, otherwise 120.
  int32_t x = gMessageLanguage == 1 ? 160 : 120;
  int32_t y = 22;
  for (const CommonEventRunner& runner : gMap.commonEventRunners) {
    if (!runner.interpreters.empty()) {
      // Each entry is the common event number with the line of its runner's first interpreter. A
      // runner with no interpreters is skipped.
      Text(x, y, FormatText("%d(%d),", {runner.commonEvent, runner.interpreters.front().line}), white);
      x += 60;
    }
    // The wrap test runs after every runner, shown or not. Once x passes the screen width minus
    // 50, the list continues at x 0 on the next row.
    if (x > gScreenWidth - 50) {
      x = 0;
      y += kLine;
    }
  }

  y += 15;
  Text(0, y, GetMessageText("[実行中イベント]"), heading);
  const Game_Interpreter* in = &gGameSystem.mainInterpreter;
  // With no command list in the main interpreter, nothing is drawn under the heading.
  if (in->commandList != nullptr) {
    std::string chain;
    int32_t entries = 0;
    bool first = true;
    // Only the first child of each interpreter is followed, so the chain is a single path from the
    // main interpreter downwards.
    for (; in != nullptr; in = in->childInterpreters.empty() ? nullptr : &in->childInterpreters.front()) {
      if (!chain.empty()) chain += " -> ";
      chain += ChainEntry(*in);
      // Every fourth entry flushes a row. The first row sits beside the heading at x 120, and
      // later rows at x 10. Six entries give a row of four and then a row of two.
      if (++entries % 4 == 0) {
        Text(first ? 120 : 10, y, chain, white);
        first = false;
        chain.clear();
        y += kLine;
      }
    }
    if (!chain.empty()) Text(first ? 120 : 10, y, chain, white);
  }

  y += 22;
  Text(0, y, GetMessageText("[読込ピクチャ]"), heading);
  // y is advanced before each name is drawn, so the names start one row below the heading.
  for (const PictureImageEntry& image : gPictureImages) Text(0, y += kLine, image.name, white);
  y += kLine;
  Text(0, y, GetMessageText("[読込サウンド]"), heading);
  // A database sound's name is string column 0 of its row in the System Database type kind + 1.
  for (const auto& [kind, id] : dbSounds) Text(0, y += kLine, gSystemDatabase.GetString(kind + 1, id, 0), white);
  for (const auto& files : gSoundFileHandles) {
    for (const auto& [name, handle] : files) Text(0, y += kLine, name, white);
  }

  // Sprite names form a second column at x 320 from y 76, independent of the left column's y.
  Text(320, 62, GetMessageText("[読込スプライト]"), heading);
  y = 76;
  for (const auto& [name, entry] : gGraphicIndex) {
    Text(320, y, name, white);
    y += kLine;
  }

  PlatformSetBlendMode(1, 120);
  // The second box darkens the band from y 300 down again, under the picture numbers.
  PlatformDrawBox(0, 300, gScreenWidth, gScreenHeight, PlatformGetColorCode(0, 0, 0), 1);
  PlatformSetBlendMode(0, 255);
  x = 0;
  y = 322;
  for (size_t i = 0; i < gPictures.size(); ++i) {
    // Numbers run ten to a row, 60 pixels apart from y 322; 23 pictures give rows of 10, 10 and 3.
    if (i > 0 && i % 10 == 0) {
      x = 0;
      y += kLine;
    }
    Text(x, y, FormatText("%d,", {gPictures.pictures[i]->number}), white);
    x += 60;
  }
}
