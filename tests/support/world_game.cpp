/*
 * Test helpers that build map-settings database types, event pages, events, maps and tilesets as
 * values. They also install map settings as the global System Database, write maps into a temp
 * folder and wire a BGM file to a test game's start map. Each builder takes its vectors by value
 * and moves them into the result.
 */
#include "support/world_game.h"

#include "data/database/database.h"
#include "support/command_builder.h"
#include "support/writers/map_writer.h"

DbTestType MakeMapSettingsType(const std::vector<MapSettingsRow>& rows, int32_t items) {
  const std::vector<int32_t> allKinds = {2000, 1000, 1001, 1002, 1003, 2001, 2002, 2003};
  // Takes the first `items` kinds, so 5 keeps the first five and leaves out the last three.
  std::vector<int32_t> kinds(allKinds.begin(), allKinds.begin() + items);
  DbTestType type = MakeDbTestType("Map", kinds, static_cast<int32_t>(rows.size()));
  for (size_t d = 0; d < rows.size(); ++d) {
    const MapSettingsRow& r = rows[d];
    const std::vector<int32_t> numbers = {r.bgm, r.bgs, r.loop, r.panorama};
    const std::vector<std::string> texts = {r.file, r.bgmText, r.bgsText, r.panoramaText};
    // Copies only as many of bgm, bgs, loop and panorama as the type has numbers, in that order;
    // the texts follow file, bgm, bgs and panorama text the same way.
    for (int32_t i = 0; i < type.data.NumberCount(); ++i) type.data.Numbers(d)[i] = numbers[static_cast<size_t>(i)];
    for (int32_t i = 0; i < type.data.TextCount(); ++i)
      type.data.SetText(d, static_cast<size_t>(i), texts[static_cast<size_t>(i)]);
  }
  return type;
}

void InstallMapSettings(const std::vector<MapSettingsRow>& rows, int32_t items) {
  // Assigning a fresh Database first drops every type an earlier test installed.
  gSystemDatabase = Database();
  gSystemDatabase.kind = 2;
  SplitDbTestTypes({MakeMapSettingsType(rows, items)}, gSystemDatabase.typeData, gSystemDatabase.types);
}

EventPage MakeTestPage(uint8_t trigger, uint8_t options, std::vector<EventCommand> commands) {
  EventPage page;
  page.trigger = trigger;
  page.moveRoute.options[4] = options;
  // With no commands the page keeps its default command list.
  if (!commands.empty()) page.commands = std::move(commands);
  return page;
}

MapEvent MakeTestEvent(int32_t id, const std::string& name, int32_t x, int32_t y, std::vector<EventPage> pages) {
  MapEvent ev;
  ev.id = id;
  ev.name = name;
  ev.x = x;
  ev.y = y;
  ev.pageCount = static_cast<int32_t>(pages.size());
  ev.pages = std::move(pages);
  return ev;
}

MapData MakeTestMap(int32_t width, int32_t height, std::vector<MapEvent> events, int32_t tileSet) {
  MapData map;
  map.header.width = width;
  map.header.height = height;
  map.header.tileSet = tileSet;
  map.header.eventCount = static_cast<int32_t>(events.size());
  map.ResetTiles();
  map.events = std::move(events);
  return map;
}

TileSet MakeTestTileSet(size_t chips, const std::string& baseImage) {
  TileSet set;
  set.name = "Test";
  set.imageNames[0] = baseImage;
  for (size_t i = 1; i < set.imageNames.size(); ++i) set.imageNames[i] = "MapChip/auto" + std::to_string(i) + ".png";
  set.chipFlags.assign(chips, 0);
  set.chipTags.assign(chips, 0);
  return set;
}

void WriteTestMap(const TempFolder& folder, const std::string& file, const MapData& map) {
  folder.Write("Data/" + file, BuildMapFile(map));
}

void PlayBgmOnTheStartMap(TestGame& game, const std::string& file, std::vector<uint8_t> bytes) {
  MapSettingsRow start;
  start.file = "MapData/Start.mps";
  start.bgm = 0;
  // System type 0 becomes a single row for the start map, whose bgm number 0 selects row 0 of the
  // BGM type below.
  game.systemTypes[0] = MakeMapSettingsType({start});
  DbTestType bgm = MakeDbTestType("BGM", {2000, 1000, 1001, 1002}, 11);
  // Row 0 keeps three zero numbers and names the file; the other ten rows stay as MakeDbTestType
  // made them.
  bgm.data.SetRow(0, DbDataRow{{0, 0, 0}, {file}});
  game.systemTypes[1] = bgm;
  game.extraFiles.emplace_back(file, std::move(bytes));
}
