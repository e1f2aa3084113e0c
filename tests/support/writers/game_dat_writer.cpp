/*
 * Builds Game.dat bytes from GameDatContent: settings bytes, texts, an int16 value list and two
 * int16 tables, each preceded by its count. The offsets of the two tables and of the end byte are
 * stored ahead of the tables. A first writer therefore measures the settings and texts, the
 * offsets are computed from that size, and a second writer emits the whole body before
 * WrapDataFile adds the header.
 */
#include "support/writers/game_dat_writer.h"

#include <algorithm>

namespace {

constexpr int32_t kHeaderBytes = 10;

}  // namespace

GameDatContent GameDatContent::Typical() {
  GameDatContent c;
  c.settings = {32, 8, 8, 1, 60, 1, 0, 3, 0, 0, 0, 6, 6, 0, 0, 4, 4, 1,
                0,  1, 0, 0, 1,  1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0};
  c.strings.assign(13, std::string());
  c.strings[0] = "Test Game";
  c.values = {0, 1, 1, 2, 2, 4, 4, 8, 8, 16, 16, 32, 32, 64, 64, 10000, 640, 480, 0, 0, 0, 13000};
  return c;
}

std::vector<uint8_t> BuildGameDat(const GameDatContent& content, const DataFileForm& form, int32_t* endOffset) {
  // The offsets stored ahead of the tables are known once the parts before
  // them are written.
  DataFileWriter settingsAndTexts = MakeBodyWriter(form);
  settingsAndTexts.Int32(static_cast<int32_t>(content.settings.size()));
  for (uint8_t b : content.settings) settingsAndTexts.Byte(b);
  settingsAndTexts.Int32(static_cast<int32_t>(content.strings.size()));
  for (const auto& s : content.strings) settingsAndTexts.String(s);

  // A negative tableLength writes empty tables: both loops below run zero times, and tableC and
  // end both collapse onto tableB.
  const int32_t tableBytes = 2 * std::max(content.tableLength, 0);
  // These are file offsets: the header, the settings and texts, three int32s (12 bytes), the
  // values, then tableB and tableC (8 bytes). With 40 bytes of settings and texts and 22 values,
  // tableB = 10 + 40 + 12 + 44 + 8 = 114, and a tableLength of 2 gives tableC 118 and end 122.
  const int32_t tableB = kHeaderBytes + static_cast<int32_t>(settingsAndTexts.size()) + 12 +
                         2 * static_cast<int32_t>(content.values.size()) + 8;
  const int32_t tableC = tableB + tableBytes;
  const int32_t end = tableC + tableBytes;

  DataFileWriter body = MakeBodyWriter(form);
  body.Bytes(settingsAndTexts.bytes());
  body.Int32(end).Int32(content.tableLength).Int32(static_cast<int32_t>(content.values.size()));
  for (int16_t v : content.values) body.Int16(v);
  body.Int32(tableB).Int32(tableC);
  for (int32_t i = 0; i < content.tableLength; ++i) body.Int16(static_cast<int16_t>(i));
  for (int32_t i = 0; i < content.tableLength; ++i) body.Int16(static_cast<int16_t>(-i));
  body.Byte(content.endByte);
  if (endOffset != nullptr) *endOffset = end;
  return WrapDataFile(DataFileKind::GameDat, body, form);
}
