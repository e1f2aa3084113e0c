// A whole generated game, loaded the way start-up loads it: Game.dat first
// (it chooses the code page of every later text), then the common events,
// the tilesets and a map.
#include <gtest/gtest.h>

#include "catalogue/message_catalogue.h"
#include "data/files/game_paths.h"
#include "data/game_data/common_event.h"
#include "data/game_data/game_basic_data.h"
#include "data/game_data/map_file.h"
#include "data/game_data/tileset.h"
#include "data/text/char_codes.h"
#include "platform/backends/backend.h"
#include "support/command_builder.h"
#include "support/message_box_catcher.h"
#include "support/temp_folder.h"
#include "support/writers/common_event_writer.h"
#include "support/writers/game_dat_writer.h"
#include "support/writers/map_writer.h"
#include "support/writers/tileset_writer.h"

namespace {

// Writes Game.dat, two common events, one tileset and the map Port.mps, all in the same form.
// Every loader is then run on that form after Game.dat has set the encoding.
void WriteGame(const TempFolder& folder, const DataFileForm& form) {
  GameDatContent game = GameDatContent::Typical();
  game.strings[GameBasicData::kTitle] = "冒険の書";
  folder.Write("Data/BasicData/Game.dat", BuildGameDat(game, form));

  CommonEvent common;
  common.name = "宿屋";
  // Command 101 with one text, then 0, which loads back as CmdEndOfEvent.
  common.commands = CommandBuilder().Add(101, {}, {"いらっしゃいませ"}).Add(0).Commands();
  // Two copies are written, and the test reads the second so that the position in the list is
  // checked too.
  folder.Write("Data/BasicData/CommonEvent.dat", BuildCommonEventDat({common, common}, form));

  TileSet tiles;
  tiles.name = "町";
  tiles.imageNames[0] = "MapChip/町.png";
  folder.Write("Data/BasicData/TileSetData.dat", BuildTileSetData({tiles}, form));

  MapData map = MakePatternMap(3, 3);
  map.header.name = "港町";
  MapEvent event;
  event.id = 4;
  event.name = "船長";
  event.pages[0].commands = CommandBuilder().Add(101, {}, {"出航だ"}).Add(0).Commands();
  map.events = {event};
  folder.Write("Data/MapData/Port.mps", BuildMapFile(map, form));
}

TEST(GameDataLoad, EveryFileOfAGeneratedGameInEveryForm) {
  TempFolder folder;
  SetGameFolder(folder.Utf8());
  gMessageLanguage = 0;
  MessageBoxCatcher boxes;
  for (const DataFileForm& form : AllDataFileForms()) {
    SCOPED_TRACE(testing::Message() << "utf8 " << form.utf8 << " scrambled " << form.scrambled);
    WriteGame(folder, form);
    gTextEncoding = 5;  // Game.dat must choose code page 932 itself
    gGameBasicData.SetDefaults();
    // Messages are on, so any failed load would leave a box for the final check.
    ASSERT_EQ(gGameBasicData.Load(gDataFolder + "BasicData/Game.dat", 1), 1);
    EXPECT_EQ(gTextEncoding, 1);
    EXPECT_EQ(gGameBasicData.Title(), "冒険の書");

    // Common events, tilesets and maps take paths relative to gDataFolder, while Game.dat is given
    // a full path.
    ASSERT_TRUE(LoadCommonEvents("BasicData/CommonEvent.dat"));
    ASSERT_EQ(gCommonEvents.size(), 2u);
    EXPECT_EQ(gCommonEvents[1].name, "宿屋");
    EXPECT_EQ(gCommonEvents[1].commands[0].strings[0], "いらっしゃいませ");
    EXPECT_EQ(gCommonEvents[1].commands[1].Code(), CmdEndOfEvent);

    std::vector<TileSet> tileSets = InitTileSetList();
    // InitTileSetList gives the list that LoadTileSets fills.
    ASSERT_TRUE(LoadTileSets(tileSets));
    EXPECT_EQ(tileSets[0].name, "町");
    EXPECT_EQ(tileSets[0].imageNames[0], "MapChip/町.png");

    MapData map;
    ASSERT_TRUE(LoadMapFile(map, "MapData/Port.mps"));
    EXPECT_EQ(map.header.name, "港町");
    ASSERT_EQ(FindMapEventIndex(map, 4), 0);
    EXPECT_EQ(map.events[0].name, "船長");
    EXPECT_EQ(map.events[0].pages[0].commands[0].strings[0], "出航だ");
    // The 3 x 3 pattern map's value at layer 1, x 2, y 1.
    EXPECT_EQ(map.tileLayers[1][2][1], 1002001);
  }
  EXPECT_TRUE(boxes.Take().empty());
  // Clears the globals this test filled so that later tests start empty.
  gCommonEvents.clear();
  gGameBasicData.SetDefaults();
}

}  // namespace
