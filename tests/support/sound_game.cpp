/*
 * Builds one database type per sound kind from the given rows and installs them as types 1 to 3 of
 * gSystemDatabase, after its type 0. It then sets the sound manager's spare-row start just past
 * the given rows.
 */
#include "support/sound_game.h"

#include "app/game_scene.h"
#include "data/database/database.h"
#include "sound/sound_manager.h"
#include "support/writers/database_writer.h"

namespace {

DbTestType SoundType(const char* name, const std::vector<SoundRow>& rows) {
  // Four item columns and rows + 10 rows, which leaves ten empty rows after the given ones; row d
  // holds volume, tempo and item3 as numbers and the file as its string.
  DbTestType type = MakeDbTestType(name, {2000, 1000, 1001, 1002}, static_cast<int32_t>(rows.size()) + 10);
  for (size_t d = 0; d < rows.size(); ++d) {
    type.data.SetRow(d, DbDataRow{{rows[d].volume, rows[d].tempo, rows[d].item3}, {rows[d].file}});
  }
  return type;
}

}  // namespace

void InstallSoundTypes(const std::vector<SoundRow>& bgm, const std::vector<SoundRow>& bgs,
                       const std::vector<SoundRow>& se) {
  std::vector<DbTypeData> data;
  std::vector<DbType> defs;
  SplitDbTestTypes({SoundType("BGM", bgm), SoundType("BGS", bgs), SoundType("SE", se)}, data, defs);
  gSystemDatabase.kind = 2;
  // Trimming to one entry keeps type 0 and drops any others, so the pushes land at indexes 1, 2
  // and 3.
  gSystemDatabase.typeData.resize(1);
  gSystemDatabase.types.resize(1);
  for (size_t i = 0; i < data.size(); ++i) {
    gSystemDatabase.typeData.push_back(data[i]);
    gSystemDatabase.types.push_back(defs[i]);
  }
  gSystemDatabase.layoutGeneration.Bump();
  // Each kind's spares start right after its given rows (two BGM rows put the BGM spares at row
  // 2), and each cursor starts at 0.
  gSoundSpareStart = {static_cast<int32_t>(bgm.size()), static_cast<int32_t>(bgs.size()),
                      static_cast<int32_t>(se.size())};
  gSoundSpareCursor = {0, 0, 0};
}
