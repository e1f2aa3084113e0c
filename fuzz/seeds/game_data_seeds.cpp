// Seeds of game_data_fuzz: one small file of every kind in every form, each
// behind the byte that chooses its loader.
#include <string>

#include "registry.h"
#include "support/command_builder.h"
#include "support/writers/common_event_writer.h"
#include "support/writers/game_dat_writer.h"
#include "support/writers/map_writer.h"
#include "support/writers/tileset_writer.h"

namespace {

// game_data_fuzz reads the leading byte modulo 5: 0 Game.dat, 1 common events, 2 export, 3 map, 4
// tilesets.
std::vector<uint8_t> Behind(uint8_t choice, const std::vector<uint8_t>& file) {
  std::vector<uint8_t> seed{choice};
  seed.insert(seed.end(), file.begin(), file.end());
  return seed;
}

void WriteSeeds(const SeedFolder& out) {
  CommonEvent common;
  common.name = "c";
  common.commands = CommandBuilder()
                        .Add(101, {1}, {"text"})
                        .Add(201, {-1})
                        .Route(RouteBuilder().Step(1).Step(44, {3}, "s").Build())
                        .Add(0)
                        .Commands();
  MapData map = MakePatternMap(2, 2);
  MapEvent event;
  event.id = 1;
  // The map event runs the same command list as the common event, so the map loader also reads the
  // route steps.
  event.pages[0].commands = common.commands;
  event.pages[0].conditionFlags[0] = 0x21;
  map.events = {event};
  TileSet tiles;
  int form = 0;
  // Each data-file form yields one seed for each of four kinds.
  for (const DataFileForm& f : AllDataFileForms()) {
    const std::string suffix = "_" + std::to_string(form++);
    out.Write("game" + suffix, Behind(0, BuildGameDat(GameDatContent::Typical(), f)));
    out.Write("common" + suffix, Behind(1, BuildCommonEventDat({common, common}, f)));
    out.Write("map" + suffix, Behind(3, BuildMapFile(map, f)));
    TileSetFileOptions level;
    // form was already incremented for the suffix, so the seed with suffix _0 is written with
    // level 1.
    level.level = form;  // levels 1 to 4
    out.Write("tiles" + suffix, Behind(4, BuildTileSetData({tiles}, f, level)));
  }
  // The export is written once per encoding, UTF-8 and code page, outside the form loop.
  out.Write("export_utf8", Behind(2, BuildCommonExport({common}, true)));
  out.Write("export_cp", Behind(2, BuildCommonExport({common}, false)));
}

// Registers during static initialisation, before main walks the registry.
SeedRegistration reg("game_data_fuzz", WriteSeeds);

}  // namespace
