/*
 * Loads the tileset list from the data file through the shared read buffer. LoadTileSets checks
 * the header and version byte, sets gTileSetFormatLevel from the version, then has TileSet::Read
 * parse each record under that level. Records of levels 1 to 3 store fewer autotile entries, and
 * Read widens them to the 32-entry numbering. gTileSetFormatLevel must be set before Read runs,
 * because the record layout depends on it.
 */
#include "data/game_data/tileset.h"

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/error_report.h"
#include "data/files/data_reader.h"
#include "data/files/game_paths.h"
#include "platform/platform.h"

// Until a file is loaded, Read assumes level 4, the widest layout.
int32_t gTileSetFormatLevel = 4;

namespace {

constexpr std::string_view kFileName = "BasicData/TileSetData.dat";
constexpr std::string_view kLoadFailedText = "タイルセットデータの読み込みに失敗しました";
constexpr std::string_view kFileReadErrorCaption = "ファイル読み込みエラー";
constexpr std::string_view kRecordWarningText = "タイルセットのロードに失敗しました、ファイル破損の可能性があります";
constexpr std::string_view kChipNumberText = "チップ番号変換に失敗しました、開発者に連絡してください";
constexpr std::string_view kChipNumberDetail = "変換しようとしたチップ番号 [%d]";

constexpr uint8_t kFirstVersion = 0xCF;  // level 1; 0xD0..0xD2 levels 2..4
// The byte the file must hold right after its last record.
constexpr uint8_t kEndByte = 0xCF;
constexpr uint8_t kRecordSeparator = 0xFF;

// The least bytes a stored record takes: a name and eight image names (all
// empty), the separator, the tag count, the skipped byte and the flag count.
constexpr int64_t kMinRecordBytes = 46;

// Inserts `count` zero entries at `index`; a list shorter than `index` is
// first padded with zeros up to it.
template <typename T>
void InsertZeros(std::vector<T>& list, size_t index, size_t count) {
  // resize pads with zero entries, so the insert position always exists. For example, a 5-entry
  // list with index 8 first grows to 8 entries.
  if (list.size() < index) list.resize(index);
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(index), count, T{0});
}

// A level-2 record keeps 8 autotile entries, and 16 are inserted in front of its ordinary tiles: 8
// at index 8, then 16 at index 16. Its ordinary tiles then start at 32, as at level 4.
void Widen(TileSet& set, int32_t level) {
  if (level <= 2) {
    InsertZeros(set.chipTags, 8, 8);
    InsertZeros(set.chipFlags, 8, 8);
    for (auto& flags : set.chipFlags) {
      if (flags & 0x110) flags |= 0x200;
    }
  }
  if (level <= 3) {
    InsertZeros(set.chipTags, 16, 16);
    InsertZeros(set.chipFlags, 16, 16);
  }
}

}  // namespace

std::vector<uint8_t> TileSet::DefaultChipTags() {
  std::vector<uint8_t> tags(32);
  for (size_t i = 0; i < tags.size(); ++i) tags[i] = static_cast<uint8_t>(i);
  return tags;
}

bool TileSet::Read() {
  const int32_t level = gTileSetFormatLevel;
  name = ReadString();
  for (size_t i = 0; i < imageNames.size(); ++i) {
    // Levels 1 and 2 store names 0..7, level 3 names 0..15, and level 4 all 32. Slots that are not
    // stored are cleared, so no name from a previous load remains.
    const bool stored = i < 8 || (i < 16 && level >= 3) || level >= 4;
    imageNames[i] = stored ? ReadString() : std::string();
  }
  // A wrong separator only warns, and reading goes on. After an overrun the warning is skipped,
  // because the check below fails the record anyway.
  if (ReadByte() != kRecordSeparator && !gReadOverrun) {
    PlatformMessageBox(GetMessageText(kRecordWarningText), "");
  }
  const int32_t tagCount = ReadCount(1);
  if (tagCount < 0) return false;
  chipTags.assign(static_cast<size_t>(tagCount), 0);
  for (auto& tag : chipTags) tag = ReadByte();
  ReadByte();  // not checked
  // Level 1 stores each flag in one byte, later levels in four.
  const int32_t flagCount = ReadCount(level == 1 ? 1 : 4);
  if (flagCount < 0) return false;
  chipFlags.assign(static_cast<size_t>(flagCount), 0);
  for (auto& flags : chipFlags) flags = level == 1 ? ReadByte() : ReadInt32();
  if (gReadOverrun) return false;
  Widen(*this, level);
  return true;
}

std::vector<TileSet> InitTileSetList() { return std::vector<TileSet>(1); }

bool LoadTileSets(std::vector<TileSet>& list) {
  const std::string fullPath = std::string(gDataFolder) + std::string(kFileName);
  if (!LoadReadBuffer(fullPath)) return false;
  auto damaged = []() {
    ReleaseReadBuffer();
    PlatformMessageBox(GetMessageText(kLoadFailedText), GetMessageText(kFileReadErrorCaption),
                       PlatformMessageBoxButtons::OkCancel);
    return false;
  };
  DataFileHeaderInfo header;
  if (!BeginDataFile(DataFileHeaderKind::Standard, 'M', header)) return damaged();
  const uint8_t version = ReadByte();
  // An unknown version returns false without the message box that damage gives. For example, 0xD1
  // passes and sets level 3 below.
  if (gReadOverrun || version < kFirstVersion || version > kFirstVersion + 3) {
    ReleaseReadBuffer();
    return false;
  }
  gTileSetFormatLevel = version - kFirstVersion + 1;
  const int32_t count = ReadCount(kMinRecordBytes);
  if (count < 0) return damaged();
  list.resize(static_cast<size_t>(count));
  for (auto& set : list) {
    // The first damaged record ends the load, leaving the list at the file's count with the later
    // entries unread.
    if (!set.Read()) return damaged();
  }
  if (ReadByte() != kEndByte || gReadOverrun) return damaged();
  FinishDataFile(header, fullPath);
  ReleaseReadBuffer();
  return true;
}

// 0..7 stay as they are, and 8 or more move past the 32 autotile entries (8 gives 32). -11..-34
// map onto 8..31 (-11 gives 8, -34 gives 31). Anything else, such as -1, is reported and gives 0.
int32_t ConvertChipNumber(int32_t n) {
  if (n >= 8) return n + 24;
  if (n >= 0) return n;
  if (n >= -34 && n <= -11) return -3 - n;
  ReportError(1, GetMessageText(kChipNumberText), FormatText(GetMessageText(kChipNumberDetail), {n}),
              ErrorLocationText());
  return 0;
}
