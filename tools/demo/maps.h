// The demo's two maps: the town (larger than the screen, with townsfolk
// walking their routes, a sign, two houses and a pond) and the inn behind
// the town's first door (an innkeeper behind her counter and the guest book
// that saves and loads).
#pragma once

#include <cstdint>

#include "data/game_data/map_file.h"

// Rows of the map list (System Database type 0).
constexpr int32_t kTownMap = 0;
constexpr int32_t kInnMap = 1;

// Where the game starts: the middle of the town square.
constexpr int32_t kStartX = 20, kStartY = 15;

MapData MakeTown();
MapData MakeInn();
