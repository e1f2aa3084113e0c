// A whole game in code: Game.dat, the three databases, the common events,
// the tilesets, maps and any further files (images), as the files of a data
// folder. The shell's tests run such games from start to end, and the demo
// game is written by the same code.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "data/game_data/common_event.h"
#include "data/game_data/map_file.h"
#include "data/game_data/tileset.h"
#include "support/game_data_form.h"
#include "support/writers/database_writer.h"
#include "support/writers/game_dat_writer.h"

// One file of a data folder: its path inside the folder and its bytes.
using GameFile = std::pair<std::string, std::vector<uint8_t>>;

struct TestGame {
  GameDatContent gameDat = GameDatContent::Typical();
  std::vector<CommonEvent> commonEvents;  // index = number
  std::vector<DbTestType> systemTypes;
  std::vector<DbTestType> userTypes;
  std::vector<DbTestType> variableTypes;
  std::vector<TileSet> tileSets;
  std::vector<std::pair<std::string, MapData>> maps;  // file inside the data folder, map
  std::vector<GameFile> extraFiles;
  DataFileForm form;
};

// The System Database type that holds the start position (data 0: map, x, y).
constexpr int32_t kStartPositionType = 7;
// The System Database type whose row count is the number of normal variables.
constexpr int32_t kNormalVariableCountType = 14;

// A game of one 20 x 15 map ("MapData/Start.mps", map 0) with one tileset,
// the player starting at (startX, startY), `variables` normal variables, one
// user and one variable Database type, and common event 0 empty.
TestGame MakeTestGame(int32_t variables = 100, int32_t startX = 5, int32_t startY = 5);

// Sets a number cell of a test type (item `item` of row `row`, which must
// be a number item).
void SetDbTestNumber(DbTestType& type, int32_t row, int32_t item, int32_t value);

// The files of the game, paths inside the data folder ("BasicData/Game.dat").
std::vector<GameFile> BuildTestGameFiles(const TestGame& game);
// Writes the files under `folder` (ending in "/") + `dataFolder`.
void WriteGameFiles(const std::string& folder, const std::vector<GameFile>& files,
                    const std::string& dataFolder = "Data/");
