// The save-data commands: save, load (into the live game or as an input
// replay), and the single-variable reads and writes of save files (codes
// 220, 221, 222). The dispatcher reaches them through RunSaveCommand.
#pragma once

#include <cstdint>
#include <string>

// The file a save-data command names: "Save/SaveData" with a slot from a
// number operand, or a name from a string operand (slot 0).
struct SaveDataTarget {
  std::string name = "Save/SaveData";
  int32_t slot = 0;
};

// A name typed by the game as the file layer takes it: each internal
// backslash code (0x01 0x02 0x01) becomes a backslash, then every run of
// backslashes becomes one.
std::string NormaliseSaveDataName(std::string name);
