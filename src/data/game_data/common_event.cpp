/*
 * Reads common event records from the data read buffer into gCommonEvents. LoadCommonEvents takes
 * the game's own file and replaces the whole list; ImportCommonEvents takes an export file and
 * writes from a chosen first number on. Both hand each record to CommonEvent::Read, which fills
 * the entry in place: block A, then a chain of blocks, each closed by a marker byte that says
 * whether another block follows. After each read the loader sets the entry's id to its index. The
 * buffer is loaded before reading and released on every exit path.
 */
#include "data/game_data/common_event.h"

#include <limits>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/files/data_reader.h"
#include "data/files/game_paths.h"
#include "data/game_data/game_basic_data.h"
#include "platform/platform.h"

std::deque<CommonEvent> gCommonEvents;
std::map<std::string, int32_t> gCommonEventNameIndex;
std::map<std::string, int32_t> gImportedCommonEventIndex;

namespace {

constexpr std::string_view kMarkerWarningText =
    "コモンイベントファイルの読み込みに失敗しました。\r\nデータのバージョンが違う可能性があります、最新ツールでロードし"
    "てください。";
constexpr std::string_view kMarkerWarningCaption = "読み込み失敗";
constexpr std::string_view kMissingText = "コモンイベントデータの読み込みに失敗しました";
constexpr std::string_view kReadErrorCaption = "読み込みエラー";
constexpr std::u16string_view kEditStampText =
    u"ゲーム基本設定とコモンイベントの編集時バージョンの整合性がとれませんでした。\r\n"
    u"コモンイベントファイルが読み込めません、起動を中止します。\r\n\r\n"
    u"「ゲーム基本設定」を開いて保存し直すことで解決できる可能性があります。";
constexpr std::string_view kBrokenText = "コモンイベントファイル \"%s\"が破損しています。";
constexpr std::string_view kPlainErrorCaption = "Error";

// The least bytes a stored record takes: lead byte, block A with an empty
// name and two empty counts, and marker A.
constexpr int64_t kMinRecordBytes = 29;

// The export magic also chooses the text encoding: the first value sets gReadTextIsUtf8 to 0, the
// second to 1.
constexpr int32_t kExportMagicCodePage = 0x030C386C;
constexpr int32_t kExportMagicUtf8 = 0x030C386D;

void WarnUnknownMarker() {
  PlatformMessageBox(GetMessageText(kMarkerWarningText), GetMessageText(kMarkerWarningCaption));
}

// Only ever grows the list, so a smaller count keeps the tail: with 10 entries and count 4,
// entries 4..9 keep their contents.
template <typename T>
void GrowTo(std::vector<T>& list, int32_t count) {
  if (list.size() < static_cast<size_t>(count)) list.resize(static_cast<size_t>(count));
}

// ReadCount gets 4 as the least bytes an entry takes; a negative result counts as damage.
bool ReadStrings(std::vector<std::string>& list) {
  const int32_t count = ReadCount(4);
  if (count < 0) return false;
  GrowTo(list, count);
  for (int32_t i = 0; i < count; ++i) list[i] = ReadString();
  return !gReadOverrun;
}

bool ReadInts(std::vector<int32_t>& list) {
  const int32_t count = ReadCount(4);
  if (count < 0) return false;
  GrowTo(list, count);
  for (int32_t i = 0; i < count; ++i) list[i] = ReadInt32();
  return !gReadOverrun;
}

// Reads block B in a fixed order: texts, byte settings, text lists, int lists, int settings. Only
// byteSettings is resized to the stored count exactly; the other lists only grow.
bool ReadBlockB(CommonEvent& event) {
  if (!ReadStrings(event.texts)) return false;
  const int32_t byteCount = ReadCount(1);
  if (byteCount < 0) return false;
  event.byteSettings.resize(static_cast<size_t>(byteCount));
  for (auto& b : event.byteSettings) b = ReadByte();
  int32_t count = ReadCount(4);
  if (count < 0) return false;
  GrowTo(event.textLists, count);
  for (int32_t i = 0; i < count; ++i) {
    if (!ReadStrings(event.textLists[i])) return false;
  }
  count = ReadCount(4);
  if (count < 0) return false;
  GrowTo(event.intLists, count);
  for (int32_t i = 0; i < count; ++i) {
    if (!ReadInts(event.intLists[i])) return false;
  }
  return ReadInts(event.intSettings);
}

}  // namespace

// Block B's lists are reset to their default sizes first, so a record whose chain ends early does
// not keep the previous record's block B.
bool CommonEvent::Read() {
  texts.assign(11, std::string());
  byteSettings.assign(10, 0);
  textLists.assign(10, {});
  intLists.assign(10, {});
  intSettings.assign(5, 0);

  // A lead byte of 0 means there is no record, and the read fails.
  if (ReadByte() == 0 || gReadOverrun) return false;
  id = ReadInt32();
  condition = ReadByte();
  conditionVariable = ReadInt32();
  conditionValue = ReadInt32();
  optionByte1 = ReadByte();
  optionByte2 = ReadByte();
  name = ReadString();
  if (gReadOverrun || !ReadEventCommandList(commands)) return false;
  const int32_t noteFlagCount = ReadCount(1);
  if (noteFlagCount < 0) return false;
  GrowTo(noteFlags, noteFlagCount);
  for (int32_t i = 0; i < noteFlagCount; ++i) noteFlags[i] = ReadByte();
  if (noteFlagCount >= 1) note = ReadString();

  // Each marker that equals the block just read ends the record, and the next value reads one more
  // block. After block A an unknown marker warns and block B is still read; after the later blocks
  // an unknown marker warns and ends the record with success.
  uint8_t marker = ReadByte();
  if (gReadOverrun || marker == 0) return false;
  if (marker == 0x8E) return true;
  if (marker != 0x8F && marker != 0x90) WarnUnknownMarker();

  if (!ReadBlockB(*this)) return false;
  marker = ReadByte();
  if (gReadOverrun || marker == 0) return false;
  if (marker == 0x8F) return true;
  if (marker != 0x90) {
    WarnUnknownMarker();
    return true;
  }

  extraValue = ReadInt32();
  for (auto& text : slotTexts) text = ReadString();
  marker = ReadByte();
  if (gReadOverrun || marker == 0) return false;
  if (marker == 0x90) return true;
  if (marker != 0x91) {
    WarnUnknownMarker();
    return true;
  }

  extraText = ReadString();
  marker = ReadByte();
  if (gReadOverrun || marker == 0) return false;
  if (marker == 0x91) return true;
  if (marker != 0x92) {
    WarnUnknownMarker();
    return true;
  }

  extraText2 = ReadString();
  returnSlot = ReadInt32();
  marker = ReadByte();
  if (gReadOverrun) return false;
  // The last block's closing marker is expected to be 0x92; any other value only warns.
  if (marker != 0x92) WarnUnknownMarker();
  return true;
}

// Any entries past `count` are dropped.
void ResizeCommonEvents(size_t count) {
  gCommonEvents.resize(count);
  for (size_t i = 0; i < gCommonEvents.size(); ++i) gCommonEvents[i].id = static_cast<int32_t>(i);
}

bool LoadCommonEvents(const std::string& path) {
  // Opened inside the game folder; named as the game names it.
  const std::string fullPath = gDataFolder + path;
  // Message boxes name the file by the game folder's name, not by the full path.
  const std::string shownPath = gDataFolderName + path;
  if (!LoadReadBuffer(fullPath)) {
    PlatformMessageBox(GetMessageText(kMissingText), GetMessageText(kReadErrorCaption));
    return false;
  }
  // Releases the buffer before showing the box; callers write `return damaged()`.
  auto damaged = [&shownPath]() {
    ReleaseReadBuffer();
    PlatformMessageBox(FormatText(GetMessageText(kBrokenText), {shownPath}), kPlainErrorCaption);
    return false;
  };

  DataFileHeaderInfo header;
  if (!BeginDataFile(DataFileHeaderKind::Standard, 'C', header)) return damaged();
  const uint8_t version = ReadByte();
  // An unknown version byte fails without a message.
  if (version != 0x8F && version != 0x90 && version != 0xC9) {
    ReleaseReadBuffer();
    return false;
  }
  // Edit stamps from 20000 to 24399 require version 0xC9: a stamp of 22000 with version 0x90 stops
  // start-up. gEditStamp comes from Game.dat or its defaults, so those must be set first.
  if (gEditStamp >= 20000 && gEditStamp < 24400 && version != 0xC9) {
    ReleaseReadBuffer();
    PlatformMessageBoxWide(GetMessageTextWide(kEditStampText), u"Error");
    return false;
  }

  const int32_t count = ReadCount(kMinRecordBytes);
  if (count < 0) return damaged();
  // The list is cut to the file's count, which also drops entries that imports added earlier.
  ResizeCommonEvents(static_cast<size_t>(count));
  for (int32_t i = 0; i < count; ++i) {
    const bool ok = gCommonEvents[i].Read();
    // Read stores the file's own id; this replaces it with the index.
    gCommonEvents[i].id = i;
    // Records read before the damaged one stay loaded.
    if (!ok) return damaged();
  }

  const uint8_t endByte = ReadByte();
  if (gReadOverrun) return damaged();
  // An unexpected end byte fails without a message and skips FinishDataFile.
  if (endByte != 0x8F && endByte != 0x90) {
    ReleaseReadBuffer();
    return false;
  }
  FinishDataFile(header, fullPath);
  ReleaseReadBuffer();
  return true;
}

int32_t ImportCommonEvents(const std::string& path, int32_t first) {
  if (first < 0 || !LoadReadBuffer(path)) return -1;
  const int32_t magic = ReadInt32();
  if (magic == kExportMagicCodePage) {
    gReadTextIsUtf8 = 0;
  } else if (magic == kExportMagicUtf8) {
    gReadTextIsUtf8 = 1;
  } else {
    ReleaseReadBuffer();
    return -1;
  }
  const int32_t count = ReadCount(kMinRecordBytes);
  // Keeps first + i inside int32: first = 2147483600 with count 100 is refused.
  if (count < 0 || count > std::numeric_limits<int32_t>::max() - first) {
    ReleaseReadBuffer();
    return -1;
  }
  const size_t end = static_cast<size_t>(first) + static_cast<size_t>(count);
  // Imports only grow the list and never shrink it.
  if (gCommonEvents.size() < end) ResizeCommonEvents(end);
  for (int32_t i = 0; i < count; ++i) {
    CommonEvent& entry = gCommonEvents[static_cast<size_t>(first + i)];
    const bool ok = entry.Read();
    entry.id = first + i;
    if (!ok) break;
  }
  ReleaseReadBuffer();
  return count;
}

bool ReloadCommonEvents() {
  gImportedCommonEventIndex.clear();
  // The name index is rebuilt even when the load fails, so it matches whatever entries remain.
  gCommonEventNameIndex.clear();
  if (gCommonEvents.empty()) {
    gCommonEvents.emplace_back();
    gCommonEvents.back().id = 0;
  }
  const bool loaded = LoadCommonEvents("BasicData/CommonEvent.dat");
  RebuildCommonEventNameIndex();
  return loaded;
}

// Events with empty names are left out. If events 3 and 7 are both named "A", the later assignment
// wins and "A" maps to 7.
void RebuildCommonEventNameIndex() {
  gCommonEventNameIndex.clear();
  for (size_t i = 0; i < gCommonEvents.size(); ++i) {
    const CommonEvent& event = gCommonEvents[i];
    if (!event.name.empty()) gCommonEventNameIndex[event.name] = static_cast<int32_t>(i);
  }
}
