// Writes the demo game that tools/play plays, with the same writers the
// tests build their games with; every image and sound is made in code
// (tools/demo/). It is also a small example of how a game is put together:
//
//   - Game.dat: the title, 32-pixel cells, eight-direction characters that
//     move by whole cells, the hero's sheet and the font;
//   - the System Database: the map list with each map's music and far view,
//     the sounds, the start position, the window images and text colours;
//   - the maps (tools/demo/maps.cpp): the town, larger than the screen, with
//     townsfolk on their routes, and the inn with the guest book that saves;
//   - one common event: the opening, with a title card that fades in and
//     moves away, and the first message and choice.
//
//   varn_make_demo <game folder>
#include <cstdio>
#include <exception>
#include <string>

#include "data/game_data/game_basic_data.h"
#include "demo/art.h"
#include "demo/maps.h"
#include "demo/script.h"
#include "demo/sounds.h"
#include "support/world_game.h"
#include "support/writers/image_files.h"
#include "support/writers/sound_files.h"
#include "support/writers/test_game_writer.h"
#include "support/writers/window_images.h"

namespace {

// System Database types.
constexpr size_t kMapList = 0, kBgmType = 1, kBgsType = 2, kSeType = 3, kStartType = 7, kWindowType = 10,
                 kTextColourType = 12;

// Message and choice window places (system variables 9,000,000 + n).
constexpr int32_t kMessageX = 9000001, kMessageY = 9000002, kChoiceX = 9000003, kChoiceY = 9000004;
constexpr int32_t kCursorX = 9000005, kCursorY = 9000006;
constexpr int32_t kChoiceMarginX = 9000026, kChoiceMarginY = 9000027;

// A sound type of the System Database: one row per file, then the ten
// spare rows that sounds played by file name borrow.
DbTestType MakeSoundType(const char* name, const std::vector<std::string>& files) {
  DbTestType type = MakeDbTestType(name, {2000, 1000, 1001, 1002}, static_cast<int32_t>(files.size()) + 10);
  for (size_t row = 0; row < files.size(); ++row) type.data.SetRow(row, DbDataRow{{0, 0, 0}, {files[row]}});
  return type;
}

// Common event 1 runs once when the game starts: the title card, then a
// greeting with a choice.
CommonEvent MakeOpening() {
  CommandBuilder b;
  SetVariable(b, kOpeningSeen, 1);
  // The message text stands in the window picture, the next-page cursor at
  // its foot; choices appear on the right, above the window.
  SetVariable(b, kMessageX, kWindowX + 22);
  SetVariable(b, kMessageY, kWindowY + 16);
  SetVariable(b, kCursorX, kWindowX + kWindowW / 2);
  SetVariable(b, kCursorY, kWindowH - 38);
  SetVariable(b, kChoiceX, 500);
  SetVariable(b, kChoiceY, 214);
  SetVariable(b, kChoiceMarginX, 12);
  SetVariable(b, kChoiceMarginY, 8);
  PlaySe(b, kChimeSe);
  ShowPicture(b, kTitleCardPicture, "Picture/title.png", 320, 190, 40);
  ShowText(b, kTitleTextPicture, "<C>\\f[48]Varn\n\\f[20]a small town at the edge of the map", 320, 190, 40);
  Wait(b, 120);
  MovePictures(b, kTitleCardPicture, kTitleTextPicture, 320, 56, 45, 45);
  Wait(b, 75);
  ErasePictures(b, kTitleCardPicture, kTitleTextPicture, 30);
  WindowOn(b, kNoFace);
  Message(b,
          "Welcome to \\c[2]Varn\\c[0]! Walk with the arrow keys; Enter or\nSpace talks to the townsfolk and reads "
          "signs.\nEscape or X cancels.");
  Choice(b, {"Where can I rest?", "I'll look around."},
         {[](CommandBuilder& in) {
            Message(in, "The inn stands north-west of the square: its door\nis the one with the barrels beside it.");
          },
          [](CommandBuilder& in) { Message(in, "Enjoy your stay!"); }});
  WindowOff(b);
  b.Add(0);  // the list's closing command, as the authoring tool stores it

  CommonEvent opening;
  opening.name = "Opening";
  opening.condition = (2 << 4) | 1;  // starts by itself while the variable equals the value
  opening.conditionVariable = kOpeningSeen;
  opening.conditionValue = 0;
  opening.commands = b.Commands();
  return opening;
}

TestGame MakeDemo() {
  TestGame game = MakeTestGame(100, kStartX, kStartY);
  game.gameDat.strings[GameBasicData::kTitle] = "Varn - a varn-player demo";
  game.gameDat.strings[GameBasicData::kPlayerGraphic] = "CharaChip/hero.png";
  for (size_t slot = 0; slot < 4; ++slot) game.gameDat.strings[GameBasicData::kFirstFontFace + slot] = "DejaVu Sans";
  game.gameDat.settings[GameBasicData::kEightDirectionChips] = 8;  // the sheets have diagonal halves
  game.gameDat.settings[GameBasicData::kWholeCellMoves] = 1;
  game.gameDat.settings[GameBasicData::kMessageLanguage] = 1;  // the player's own messages in English

  // Maps, each with the tune; the town also with its far view (the file,
  // a drift of 2/8 pixel a frame to the left, a quarter of the map's scroll).
  game.maps.clear();
  game.maps.emplace_back("MapData/Town.mps", MakeTown());
  game.maps.emplace_back("MapData/Inn.mps", MakeInn());
  MapSettingsRow town, inn;
  town.file = "MapData/Town.mps";
  town.bgm = 0;
  town.panorama = -3;
  town.panoramaText = "Picture/sky.png\n-2\n0\n4";
  inn.file = "MapData/Inn.mps";
  inn.bgm = 0;
  game.systemTypes[kMapList] = MakeMapSettingsType({town, inn});
  game.systemTypes[kBgmType] = MakeSoundType("BGM", {"BGM/tune.ogg"});
  game.systemTypes[kBgsType] = MakeSoundType("BGS", {""});
  game.systemTypes[kSeType] = MakeSoundType("SE", {"SE/chime.ogg", "SE/door.ogg"});
  SetDbTestNumber(game.systemTypes[kStartType], 0, 0, kTownMap);

  // The tileset: the base image, the pond, and what each tile does.
  TileSet& tiles = game.tileSets[0];
  tiles.name = "Varn";
  tiles.imageNames[0] = "MapChip/varn.png";
  tiles.imageNames[1] = "MapChip/pond.png";
  for (size_t i = 2; i < tiles.imageNames.size(); ++i) tiles.imageNames[i].clear();
  tiles.chipFlags[1] = 0x0F;  // the pond blocks
  for (int32_t t = 0; t < kTileCount; ++t) tiles.chipFlags[static_cast<size_t>(32 + t)] = DemoTileFlags(t);

  // Window images (next-page cursor, choice frame, choice cursor) and text
  // colours.
  DbTestType window = MakeWindowImageType(4, 2);
  game.systemTypes[kWindowType] = window;
  game.systemTypes[kTextColourType] = MakeTextColourType();

  game.commonEvents.push_back(MakeOpening());

  auto png = [&](const std::string& file, const PixelStore& image) {
    game.extraFiles.emplace_back(file, WritePngFile(image, 6));
  };
  png("MapChip/varn.png", MakeTileSet());
  png("MapChip/pond.png", MakeWater());
  png("CharaChip/hero.png", MakeCharacterSheet(HeroLook()));
  png("CharaChip/mira.png", MakeCharacterSheet(MiraLook()));
  png("CharaChip/tom.png", MakeCharacterSheet(TomLook()));
  png("CharaChip/pip.png", MakeCharacterSheet(PipLook()));
  png("CharaChip/ada.png", MakeCharacterSheet(AdaLook()));
  png("Picture/faces.png", MakeFaces());
  png("Picture/title.png", MakeTitleCard());
  png("Picture/sky.png", MakeSky());
  for (int32_t icon = 1; icon <= 3; ++icon) png("BasicData/icon00" + std::to_string(icon) + ".png", MakeIcon(icon));
  png(kNextCursorFile, MakeNextCursor());
  png(kWindowFrameFile, MakeWindowFrame());
  png(kChoiceCursorFile, MakeChoiceCursor());
  game.extraFiles.emplace_back("BGM/tune.ogg", VorbisFile(MakeTune(), kSoundRate));
  game.extraFiles.emplace_back("SE/chime.ogg", VorbisFile(MakeChime(), kSoundRate));
  game.extraFiles.emplace_back("SE/door.ogg", VorbisFile(MakeDoor(), kSoundRate));
  return game;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: varn_make_demo <game folder>\n");
    return 2;
  }
  try {
    std::string folder = argv[1];
    if (folder.empty() || folder.back() != '/') folder.push_back('/');
    WriteGameFiles(folder, BuildTestGameFiles(MakeDemo()));
  } catch (const std::exception& error) {
    std::fprintf(stderr, "varn_make_demo: %s\n", error.what());
    return 1;
  }
  return 0;
}
