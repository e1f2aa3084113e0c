/*
 * Reads, writes and restores the Game.ini settings file. ReadFileText loads at most
 * kGameIniReadLimit bytes, up to the first NUL. ParseGameIniText removes the spaces and looks up
 * each key. ReadGameIni then spreads the values over its out-parameters and the globals, and keeps
 * a raw copy of the file in a static that is never destroyed. WriteGameIni formats the file from
 * those globals through the catalogue template. PutBackGameIniAsFound acts only after a
 * ReadGameIni, and only once: it writes that raw copy back, or it deletes the file when none
 * existed.
 */
#include "app/game_ini.h"

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>
#include <vector>

#include "app/program_globals.h"
#include "app/startup_text.h"
#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/files/game_paths.h"
#include "data/files/path_resolver.h"
#include "data/files/path_utils.h"
#include "data/files/stream_functions.h"
#include "platform/platform.h"
#include "state/shell_values.h"

namespace fs = std::filesystem;

namespace {

// The catalogue text must keep its placeholders in the order of FormatGameIniText's arguments.
// SEandBGM is read as one character, so the note after its number does not change the value: once
// blanks are removed, "3#0:..." reads as 3.
constexpr const char* kTemplate =
    "[DEFAULT]\r\nStart=%d\nSoftModeFlag=%d\nWindowModeFlag=%d\nSEandBGM=%d  # 0:SE･BGMなし 1:SEのみ 2:BGMのみ "
    "3:SE+BGMあり\nFrameSkip=%d\nProxy=%s\nProxyPort=%s\nScreenShotFlag=%d\nF12_Reset=%d\nDisplay_Number=%d\n"
    "Old_DirectX_Use=%d\nClipBoard_Use=%d\nMainText_to_ClipBoard=%d\nSelectedText_to_ClipBoard_F2=%d\n";

// An optional sign and digits; the first other character ends the number.
int32_t ReadNumber(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  // Examples: "-12x" gives -12, "+7" gives 7, and an empty or non-numeric value gives 0. That 0
  // still replaces the key's default.
  if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Clamping at each digit keeps the int64 from overflowing, however long the run of digits is.
    if (value > INT32_MAX) value = INT32_MAX;
  }
  return static_cast<int32_t>(negative ? -value : value);
}

// The value of `key`: `length` characters after "key=", or the rest of the
// line (without a carriage return before its line feed) when length is 0.
bool FindValue(std::string_view text, std::string_view key, size_t length, std::string* value) {
  const std::string pattern = std::string(key) + "=";
  // The key is matched at its first occurrence anywhere in the text, not only at the start of a
  // line.
  const size_t at = text.find(pattern);
  if (at == std::string_view::npos) return false;
  const size_t begin = at + pattern.size();
  if (length > 0) {
    *value = std::string(text.substr(begin, length));
    return true;
  }
  size_t end = text.find('\n', begin);
  if (end == std::string_view::npos) end = text.size();
  if (end > begin && text[end - 1] == '\r') --end;
  *value = std::string(text.substr(begin, end - begin));
  return true;
}

void ReadInt(std::string_view text, std::string_view key, size_t length, int32_t* out) {
  std::string value;
  if (FindValue(text, key, length, &value)) *out = ReadNumber(value);
}

void ReadText(std::string_view text, std::string_view key, std::string* out) {
  std::string value;
  if (FindValue(text, key, 0, &value)) *out = value;
}

// Game.ini as ReadGameIni found it on the disk.
struct FoundGameIni {
  bool existed = false;
  std::string bytes;
};

FoundGameIni& Found() {
  // The object is allocated and never freed, so it stays usable however late PutBackGameIniAsFound
  // runs during exit.
  static FoundGameIni& found = *new FoundGameIni;
  return found;
}

void KeepGameIniAsFound() {
  FoundGameIni& found = Found();
  // The copy is emptied before each read, so a copy from an earlier read cannot outlive a file
  // that has since gone.
  found = FoundGameIni();
  const std::optional<std::string> real = ResolveExistingPath(GameIniPath());
  std::error_code error;
  // When there is no regular file, existed stays false, and PutBackGameIniAsFound will then delete
  // any file written later.
  if (!real || !fs::is_regular_file(fs::path(*real), error)) return;
  std::ifstream in(*real, std::ios::binary);
  found.existed = true;
  // The raw copy takes the whole file, with no kGameIniReadLimit cut, so it can be written back
  // byte for byte.
  found.bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string ReadFileText(const std::string& path) {
  const int32_t handle = DataFileOpen(path, 0);
  // A failed open returns empty text, and every key then keeps its default.
  if (handle == 0) return {};
  std::vector<char> buffer(kGameIniReadLimit, '\0');
  const int64_t size = DataFileSize(path);
  // The read is min(max(size, 0), 5000) bytes, so a negative size reads nothing and ends with
  // empty text.
  const int64_t wanted = std::min<int64_t>(std::max<int64_t>(size, 0), static_cast<int64_t>(kGameIniReadLimit));
  const int64_t got = DataFileRead(buffer.data(), wanted, handle);
  PlatformCloseHandle(handle);
  if (got <= 0) return {};
  std::string text(buffer.data(), static_cast<size_t>(got));
  // Everything from the first NUL byte on is dropped.
  return text.substr(0, text.find('\0'));
}

}  // namespace

GameIniValues ParseGameIniText(std::string_view text) {
  std::string compact;
  compact.reserve(text.size());
  for (char c : text) {
    // Only spaces are removed, including those inside the Proxy values; tabs stay.
    if (c != ' ') compact.push_back(c);
  }
  GameIniValues v;
  // Start uses length 0, so it is read from the rest of its line rather than from a fixed number
  // of characters.
  ReadInt(compact, "Start", 0, &v.start);
  ReadInt(compact, "SoftModeFlag", 1, &v.softModeFlag);
  ReadInt(compact, "WindowModeFlag", 2, &v.windowModeFlag);
  ReadInt(compact, "SEandBGM", 1, &v.seAndBgm);
  ReadInt(compact, "FrameSkip", 1, &v.frameSkip);
  ReadText(compact, "Proxy", &v.proxy);
  ReadText(compact, "ProxyPort", &v.proxyPort);
  ReadInt(compact, "ScreenShotFlag", 1, &v.screenShotFlag);
  ReadInt(compact, "F12_Reset", 1, &v.f12Reset);
  ReadInt(compact, "Display_Number", 1, &v.displayNumber);
  ReadInt(compact, "Old_DirectX_Use", 1, &v.oldDirectXUse);
  ReadInt(compact, "ClipBoard_Use", 1, &v.clipBoardUse);
  ReadInt(compact, "MainText_to_ClipBoard", 1, &v.mainTextToClipBoard);
  ReadInt(compact, "SelectedText_to_ClipBoard_F2", 1, &v.selectedTextToClipBoardF2);
  return v;
}

std::string FormatGameIniText(int32_t start, int32_t frameSkip) {
  const std::string text =
      FormatText(GetMessageText(kTemplate), {start, gSoftModeFlag, gWindowModeFlag, gSEandBGM, frameSkip, gProxy,
                                             gProxyPort, gScreenShotFlag, gF12Reset, gDisplayNumber, gOldDirectXUse,
                                             gClipBoardUse, gMainTextToClipBoard, gSelectedTextToClipBoardF2});
  // The cut falls at a character boundary, so no multi-byte character is split at the limit.
  return CutAtCharacterBoundary(text, kGameIniWriteLimit);
}

std::string GameIniPath() { return gGameFolder + "Game.ini"; }

int32_t ReadGameIni(int32_t* start, int32_t* softMode, int32_t* windowMode, int32_t* seAndBgm, int32_t* frameSkip) {
  // A missing or unreadable file still succeeds, with the defaults of GameIniValues.
  const GameIniValues v = ParseGameIniText(ReadFileText(GameIniPath()));
  *start = v.start;
  *softMode = v.softModeFlag;
  *windowMode = v.windowModeFlag;
  *seAndBgm = v.seAndBgm;
  *frameSkip = v.frameSkip;
  gProxy = v.proxy;
  gProxyPort = v.proxyPort;
  gScreenShotFlag = v.screenShotFlag;
  gF12Reset = v.f12Reset;
  gDisplayNumber = v.displayNumber;
  gOldDirectXUse = v.oldDirectXUse;
  gClipBoardUse = v.clipBoardUse;
  gMainTextToClipBoard = v.mainTextToClipBoard;
  gSelectedTextToClipBoardF2 = v.selectedTextToClipBoardF2;
  // The raw copy is read separately through the path resolver, after the values are parsed.
  KeepGameIniAsFound();
  gGameIniRead = 1;
  return 1;
}

void PutBackGameIniAsFound() {
  if (!gGameIniRead) return;
  // From here on the file is the found one's again, and stays so.
  gGameIniRead = 0;
  const FoundGameIni& found = Found();
  if (found.existed) {
    ReplaceFileContents(ResolvePathForWrite(GameIniPath()), found.bytes);
  } else if (const std::optional<std::string> written = ResolveExistingPath(GameIniPath())) {
    std::error_code error;
    fs::remove(fs::path(*written), error);
    InvalidateFolderListing(gGameFolder);
  }
}

bool WriteGameIni(int32_t start, int32_t frameSkip) {
  const std::string text = FormatGameIniText(start, frameSkip);
  // Text mode: every line feed is stored as carriage return + line feed.
  // An existing file is replaced under its own letter case.
  if (ReplaceFileContents(ResolvePathForWrite(GameIniPath()), WithCrLf(text))) return true;
  PlatformMessageBox(GetMessageText("Game.iniに書き込めませんでした。\r\nアクセス権限などをご確認下さい。"),
                     GetMessageText("書き込みエラー"));
  return false;
}
