// Seeds of save_file_fuzz: a save of a new game, scrambled as written and
// with a plain body (all seeds 0), so that mutations reach the sections.
#include "data/files/scrambler.h"
#include "data/game_data/game_basic_data.h"
#include "registry.h"
#include "world/game_state.h"
#include "world/save_file.h"

namespace {

void WriteSeeds(const SeedFolder& out) {
  if (gGameBasicData.strings.empty()) gGameBasicData.strings.resize(1);
  gGameBasicData.strings[GameBasicData::kTitle] = "Quest";
  Game_State state;
  state.variables.variableSets.assign(1, std::vector<int32_t>(4, 3));
  state.variables.stringVariables = {"a", "text"};
  std::vector<uint8_t> file = BuildSaveFileBytes(state);
  out.Write("scrambled", file);
  uint8_t seeds[3] = {file[0], file[3], file[9]};
  ScrambleFileBuffer(file.data(), file.size(), 20, static_cast<int32_t>(file.size()), 3, seeds, 0, nullptr, "");
  file[0] = file[3] = file[9] = 0;
  out.Write("plain", file);
}

SeedRegistration reg("save_file_fuzz", WriteSeeds);

}  // namespace
