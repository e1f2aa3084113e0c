#include "data/game_data/game_basic_data.h"

#include <algorithm>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "catalogue/player_text.h"
#include "data/error_report.h"
#include "data/files/data_reader.h"
#include "data/text/char_codes.h"
#include "platform/platform.h"

int16_t gDataVersion = 10000;
int32_t gEditStamp = 0;
GameBasicData gGameBasicData;
int32_t gProgramVersion = 0;

namespace {

constexpr std::string_view kNewGameName = "新規ゲーム名";
constexpr std::string_view kReadErrorCaption = "読み込みエラー";
constexpr std::string_view kCorruptedText =
    "基本情報データ Game.dat が破損しているか、この実行ファイルが古くて読み込めません";
constexpr std::u16string_view kErrorCaption = u"エラー";

// The last row of the language table that names a code page.
constexpr int32_t kLastLanguageRow = 9;

// The default edit stamp is drawn from the C runtime generator before
// anything seeds it, so it always starts from the generator's initial state.
int16_t DefaultEditStamp() {
  uint32_t state = 1;
  auto draw = [&state]() {
    state = state * 214013u + 2531011u;
    return static_cast<int32_t>((state >> 16) & 0x7FFF);
  };
  const int32_t first = draw();
  const int32_t second = draw();
  return static_cast<int16_t>(first % 10 > 4 ? 13000 + second % 6000 : 24500 + second % 6000);
}

template <typename T>
void GrowTo(std::deque<T>& list, size_t count) {
  if (list.size() < count) list.resize(count);
}

// The player's own message for a basic data file that is not there: it
// names the player and the folder it looked in (the catalogue's text names
// the Windows program).
std::string NotFoundText(const std::string& path) {
  const size_t slash = path.find_last_of('/');
  const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
  const char* format = PlayerText(
      "基本情報データ %s が見つかりません。\r\n探したフォルダ: %s\r\n\r\n以下のどちらかの理由が考えられます。"
      "\r\n\r\n・ファイルが存在しない。\r\n・暗号化ファイルと varn-player のバージョンが異なる。",
      "Cannot locate basic info data %s.\r\nFolder looked in: %s\r\n\r\nThe following are possible reasons."
      "\r\n* The file is missing.\r\n* The version of the encrypted file and varn-player are different.");
  return FormatText(format, {file, folder});
}

std::string VersionText(int32_t version) { return FormatText("%d.%02d", {version / 100, version % 100}); }

int16_t Clamp16(int32_t v, int32_t lo, int32_t hi) { return static_cast<int16_t>(std::clamp(v, lo, hi)); }

}  // namespace

GameBasicData::GameBasicData() { FillDefaults(); }

void GameBasicData::SetDefaults() {
  FillDefaults();
  strings[0] = GetMessageText(kNewGameName);
}

void GameBasicData::FillDefaults() {
  static constexpr uint8_t kSettingDefaults[kSettingCount] = {32, 8, 8, 1, 60, 1, 0, 3, 0, 0, 0, 6, 6, 0, 0, 4, 4, 1,
                                                              0,  1, 0, 0, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
  GrowTo(settings, kSettingCount);
  std::copy(std::begin(kSettingDefaults), std::end(kSettingDefaults), settings.begin());

  GrowTo(shortValues, kShortValueCount);
  std::fill(shortValues.begin(), shortValues.begin() + kShortValueCount, int16_t{0});
  for (int32_t i = kFirstMoveSpeed; i <= kLastMoveSpeed; ++i) {
    shortValues[i] = static_cast<int16_t>(1 << ((i - kFirstMoveSpeed) / 2));
  }
  shortValues[kDataVersion] = 10000;
  shortValues[kScreenWidth] = 640;
  shortValues[kScreenHeight] = 480;
  shortValues[kEditStamp] = DefaultEditStamp();
  gDataVersion = shortValues[kDataVersion];
  gEditStamp = shortValues[kEditStamp];

  utf8 = -1;
  GrowTo(strings, kStringCount);
  GrowTo(wideStrings, kStringCount);
  for (int32_t i = 0; i < kStringCount; ++i) {
    strings[i].clear();
    wideStrings[i].clear();
  }
}

int32_t GameBasicData::Load(const std::string& path, uint8_t showMessages) {
  if (!LoadReadBuffer(path)) {
    if (showMessages == 1) {
      PlatformMessageBox(NotFoundText(path), GetMessageText(kReadErrorCaption), PlatformMessageBoxButtons::OkCancel);
    }
    return 0;
  }
  auto damaged = [&]() {
    ReleaseReadBuffer();
    gDataVersion = shortValues[kDataVersion];
    ReportError(1, GetMessageText(kCorruptedText), "", "");
    // The error reporter stays silent while the game starts; the box makes
    // sure a damaged file is seen.
    if (showMessages == 1) {
      PlatformMessageBox(GetMessageText(kCorruptedText), GetMessageText(kReadErrorCaption));
    }
    return 0;
  };

  DataFileHeaderInfo header;
  if (!BeginDataFile(DataFileHeaderKind::GameDat, 'M', header)) return damaged();
  utf8 = gReadTextIsUtf8 == 1 ? 1 : 0;

  const int32_t settingCount = ReadInt32();
  if (gReadOverrun || settingCount < 0 || settingCount > ReadBytesLeft()) return damaged();
  GrowTo(settings, static_cast<size_t>(settingCount));
  for (int32_t i = 0; i < settingCount; ++i) settings[i] = ReadByte();

  // A text-encoding byte past the language table counts as its first row.
  const int32_t encoding = Language();
  gTextEncoding = encoding < 1 || encoding > kLastLanguageRow ? 1 : encoding;
  // Messages exist in Japanese (0) and English (1); any other byte would
  // turn every message into the error string, so it counts as English.
  const int32_t language = SettingByte(kMessageLanguage);
  gMessageLanguage = gTextEncoding >= 2 || language != 0 ? 1 : 0;

  const int32_t stringCount = ReadInt32();
  if (gReadOverrun || stringCount < 0 || stringCount > ReadBytesLeft() / 4) return damaged();
  GrowTo(strings, static_cast<size_t>(stringCount));
  GrowTo(wideStrings, static_cast<size_t>(stringCount));
  for (int32_t i = 0; i < stringCount; ++i) strings[i] = ReadString();

  const int32_t endOffset = ReadInt32();
  ReadInt32();  // the entry count of the two tables the system does not use

  const int32_t valueCount = ReadInt32();
  if (gReadOverrun || valueCount < 0 || valueCount > ReadBytesLeft() / 2) return damaged();
  GrowTo(shortValues, static_cast<size_t>(valueCount));
  for (int32_t i = 0; i < valueCount; ++i) shortValues[i] = ReadInt16();

  if (showMessages == 1 && shortValues[kEditorVersion] > gProgramVersion) {
    // The player's own words: the catalogue's text sends the user after a
    // newer Windows program.
    const char* format = PlayerText(
        "ゲームデータは varn-player が対応するバージョンより新しいツールで作られているため、\r\n"
        "正しく動かない可能性があります。\r\n\r\nゲームデータのバージョン:%s\r\n"
        "varn-player が対応するバージョン:%s まで",
        "The game data was made with a newer version of the authoring tool than varn-player plays,\r\n"
        "so the game may not play as it should.\r\n\r\nGame data version : %s\r\n"
        "varn-player plays versions up to : %s");
    const std::string text =
        FormatText(format, {VersionText(shortValues[kEditorVersion]), VersionText(gProgramVersion)});
    PlatformMessageBoxWide(PlatformUtf8ToUtf16(text), GetMessageTextWide(kErrorCaption));
  }

  ReadInt32();  // the offsets of the two unused tables
  ReadInt32();
  if (gReadOverrun || endOffset < 0 || endOffset >= static_cast<int64_t>(gReadBuffer.size())) return damaged();
  const uint8_t endByte = gReadBuffer[static_cast<size_t>(endOffset)];
  if (endByte != 0xC2 && endByte != 0xC3) return damaged();
  ReleaseReadBuffer();

  for (int32_t i = kFirstMoveSpeed; i <= kLastMoveSpeed; ++i) shortValues[i] = std::max<int16_t>(shortValues[i], 1);
  shortValues[kScreenWidth] = Clamp16(shortValues[kScreenWidth], 100, 1920);
  shortValues[kScreenHeight] = Clamp16(shortValues[kScreenHeight], 100, 1440);
  TurnOnOptionSwitches();
  settings[kAllowF5] = 0;
  if (settings[kSnapScreenSize] == 0) {
    // The screen is 20 x 15 cells; a cell size no screen can hold is kept
    // within the stored sizes' range.
    const int32_t cell = TileSize();
    shortValues[kScreenWidth] = Clamp16(cell * 20, 100, 1920);
    shortValues[kScreenHeight] = Clamp16(cell * 15, 100, 1440);
  }
  if (utf8 == 0 && shortValues[kDataVersion] >= 10000) shortValues[kDataVersion] = 229;
  gDataVersion = shortValues[kDataVersion];
  gEditStamp = shortValues[kEditStamp];
  return 1;
}

void GameBasicData::RaiseStartupSettings() {
  for (const Setting s : {kStartupSettingA, kStartupSettingB}) {
    if (SettingByte(s) < 4) settings[s] = 4;
  }
}

void GameBasicData::TurnOnOptionSwitches() {
  for (int32_t i = kAllowF4; i <= kLastOptionSwitch; ++i) settings[i] = 1;
}

const std::string& GameBasicData::TextAt(int32_t index) const {
  static const std::string kEmpty;
  return index >= 0 && static_cast<size_t>(index) < strings.size() ? strings[static_cast<size_t>(index)] : kEmpty;
}
