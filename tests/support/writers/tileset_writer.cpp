/*
 * Writes tilesets as a TileSetData.dat body: a level marker, the set count, then each set's name,
 * image names, chip tags and chip flags, all wrapped by WrapDataFile.
 */
#include "support/writers/tileset_writer.h"

std::vector<uint8_t> BuildTileSetData(const std::vector<TileSet>& sets, const DataFileForm& form,
                                      const TileSetFileOptions& options) {
  const int32_t level = options.level;
  // Level 4 and up write 32 image names, level 3 writes 16 and lower levels write 8. imageNames
  // must hold at least that many.
  const size_t imageCount = level >= 4 ? 32 : level == 3 ? 16 : 8;
  DataFileWriter body = MakeBodyWriter(form);
  // The marker is 0xCE + level, so level 4 gives 0xD2.
  body.Byte(static_cast<uint8_t>(0xCE + level)).Int32(static_cast<int32_t>(sets.size()));
  for (const auto& set : sets) {
    body.String(set.name);
    for (size_t i = 0; i < imageCount; ++i) body.String(set.imageNames[i]);
    body.Byte(options.separator);
    body.Int32(static_cast<int32_t>(set.chipTags.size()));
    for (uint8_t t : set.chipTags) body.Byte(t);
    body.Byte(0);
    body.Int32(static_cast<int32_t>(set.chipFlags.size()));
    for (int32_t f : set.chipFlags) {
      // At level 1 each flag is cut to its low byte.
      if (level == 1) {
        body.Byte(static_cast<uint8_t>(f));
      } else {
        body.Int32(f);
      }
    }
  }
  body.Byte(options.endByte);
  return WrapDataFile(DataFileKind::Standard, body, form);
}
