// The special text command (10001): restart the program, create a folder,
// save the screen as JPEG, copy a file, and the map's extra image settings.
// Paths are guarded like every file command's (inside the game folder
// only); a copy goes through a temporary file renamed over the target only
// when it is complete; every failure is reported.
#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/error_report.h"
#include "data/files/event_paths.h"
#include "data/files/game_paths.h"
#include "data/files/path_resolver.h"
#include "data/files/path_utils.h"
#include "data/game_shutdown.h"
#include "interpreter/commands/command_families.h"
#include "interpreter/event_text.h"
#include "platform/render/graphics.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "state/shell_values.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kRestart = 14;
constexpr int32_t kCreateFolder = 16;
constexpr int32_t kSaveScreen = 17;
constexpr int32_t kCopyFile = 18;
constexpr int32_t kMapImageSettings = 20;
// The highest setting number of the map image settings: the lists never
// grow past it, whatever number a text names.
constexpr int64_t kMaxMapImageSetting = 65534;

constexpr const char* kWriteFailed = "%sに書き込めませんでした。\r\nアクセス権限などをご確認下さい。";

void ReportWriteFailure(const std::string& name) {
  ReportError(1, FormatText(GetMessageText(kWriteFailed), {name}), ErrorLocationText(), "");
}

std::string Parent(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

void CreateFolder(const std::string& name) {
  const std::optional<std::string> path = ResolveEventPath(name);
  if (!path) return;
  std::error_code error;
  fs::create_directories(fs::u8path(*path), error);
  InvalidateFolderListing(Parent(path->back() == '/' ? path->substr(0, path->size() - 1) : *path));
  if (error || !fs::is_directory(fs::u8path(*path), error)) ReportWriteFailure(name);
}

void SaveScreen(const std::string& name) {
  const std::optional<std::string> path = ResolveEventPath(name);
  if (!path) return;
  const int32_t saved = PlatformSaveScreenJpeg(0, 0, gScreenWidth, gScreenHeight, *path, 95, 1);
  InvalidateFolderListing(Parent(*path));
  if (saved != 0) ReportWriteFailure(name);
}

// Copies through a new temporary file beside the target (never one found
// there), renamed over it only once the whole copy is written: a failed
// copy leaves the old target.
void CopyFile(const std::string& text) {
  const size_t split = text.find(">>");
  if (split == std::string::npos) {
    ReportError(1, "[Copy Error] Not found \">>\"", ErrorLocationText(), "");
    return;
  }
  const std::string sourceName = text.substr(0, split);
  const std::string targetName = text.substr(split + 2);
  const std::optional<std::string> source = ResolveEventPath(sourceName);
  if (!source) return;
  const std::optional<std::string> target = ResolveEventPath(targetName);
  if (!target) return;
  std::error_code error;
  if (!fs::is_regular_file(fs::u8path(*source), error)) {
    ReportError(1, "[Copy Error] Not found \"" + sourceName + "\"", ErrorLocationText(), "");
    return;
  }
  if (!ReplaceFileWithCopy(*source, *target)) ReportWriteFailure(targetName);
}

// A decimal integer as the C library reads one: leading blanks, a sign,
// then digits up to the first other character; 0 without digits.
int64_t ReadField(const std::string& text) { return std::strtoll(text.c_str(), nullptr, 10); }

// The next field of `rest` up to `separator` (the whole rest when it is
// missing); `rest` keeps what follows.
std::string TakeField(std::string& rest, char separator) {
  const size_t at = rest.find(separator);
  std::string field = rest.substr(0, at);
  rest = at == std::string::npos ? std::string() : rest.substr(at + 1);
  return field;
}

template <class T>
void Grow(std::vector<T>& list, size_t size) {
  if (list.size() < size) list.resize(size);
}

void MapImageSettings(const std::string& text) {
  Game_System& s = gGameSystem;
  if (text == "RESET") {
    s.tileImageNames.clear();
    s.tileImageOffsetsX.clear();
    s.tileImageOffsetsY.clear();
    s.tileImagePatternCounts.clear();
    s.tileImagePatternFrames.clear();
    return;
  }
  const size_t split = text.find("=>");
  if (split == std::string::npos) {
    ReportError(1, "[MapSetting Error] Not found \"=>\"", ErrorLocationText(), "");
    return;
  }
  std::string rest = text.substr(split + 2);
  const int64_t a = ReadField(TakeField(rest, ','));
  const int64_t b = ReadField(TakeField(rest, ','));
  const int64_t c = ReadField(TakeField(rest, '/'));
  const int64_t d = ReadField(TakeField(rest, ','));
  const int64_t e = ReadField(TakeField(rest, ','));
  if (a <= 0) return;
  if (a > kMaxMapImageSetting) {
    ReportError(1, "[MapSetting Error] Number out of range: " + std::to_string(a), ErrorLocationText(), "");
    return;
  }
  const size_t slot = static_cast<size_t>(a) + 1;
  if (s.tileImageNames.size() <= slot) {
    Grow(s.tileImageNames, slot + 1);
    Grow(s.tileImageOffsetsX, slot + 1);
    Grow(s.tileImageOffsetsY, slot + 1);
    Grow(s.tileImagePatternCounts, slot + 1);
    Grow(s.tileImagePatternFrames, slot + 1);
  }
  const auto clampInt = [](int64_t v) { return static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)); };
  s.tileImageNames[slot] = text.substr(0, split);
  s.tileImageOffsetsX[slot] = clampInt(b);
  s.tileImageOffsetsY[slot] = clampInt(c);
  s.tileImagePatternCounts[slot] = std::max(1, clampInt(d));
  s.tileImagePatternFrames[slot] = std::max(1, clampInt(e));
  gGameRunState.mapRedraw = 1;
}

}  // namespace

CommandResult RunSpecialTextCommand(Game_Interpreter& in) {
  const int32_t sub = in.Arg(1);
  const std::string raw =
      in.currentCommand != nullptr && !in.currentCommand->strings.empty() ? in.currentCommand->strings[0] : "";
  switch (sub) {
    case kRestart: RestartGame();
    case kCreateFolder: CreateFolder(raw); break;
    case kSaveScreen: SaveScreen(ExpandValuesForEvent(in, raw)); break;
    case kCopyFile: CopyFile(ExpandValuesForEvent(in, raw)); break;
    case kMapImageSettings: MapImageSettings(ExpandValuesForEvent(in, raw)); break;
    default: break;
  }
  return CommandResult::Done;
}
