// Writes the demo game that tools/play plays: a small town square with a
// tileset, an animated pond, a far view of sky and hills behind it and a hero,
// all drawn in code, a looping tune and a chime made in code too, and common
// events that count, wait and branch. Written by the same writers the tests
// build their games with.
//   varn_make_demo <game folder>
#include <cmath>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "platform/surface.h"
#include "support/command_builder.h"
#include "support/database_writer.h"
#include "support/image_files.h"
#include "support/sound_files.h"
#include "support/test_game_writer.h"
#include "support/window_images.h"
#include "support/world_game.h"

namespace {

constexpr int32_t kTile = 32;
constexpr int32_t kVar0 = 2000000;
constexpr int32_t kVar1 = 2000001;
constexpr int32_t kVar2 = 2000002;
constexpr int32_t kVar3 = 2000003;

uint32_t Rgba(uint32_t r, uint32_t g, uint32_t b, uint32_t a = 255) { return r | g << 8 | b << 16 | a << 24; }

void FillBox(PixelStore& image, int32_t x0, int32_t y0, int32_t w, int32_t h, uint32_t colour) {
  for (int32_t y = y0; y < y0 + h && y < image.height; ++y) {
    for (int32_t x = x0; x < x0 + w && x < image.width; ++x) image.Row(y)[x] = colour;
  }
}

// Eight columns of 32-pixel tiles: grass, path, water, wall, flowers.
PixelStore MakeTiles() {
  PixelStore image(8 * kTile, 2 * kTile, true, Rgba(0, 0, 0, 0));
  const uint32_t colours[16] = {
      Rgba(72, 160, 72),  Rgba(84, 172, 80),  Rgba(196, 170, 120), Rgba(60, 110, 200),
      Rgba(120, 120, 130), Rgba(150, 90, 60), Rgba(96, 184, 96),   Rgba(210, 190, 140),
      Rgba(72, 160, 72),  Rgba(72, 160, 72),  Rgba(72, 160, 72),   Rgba(72, 160, 72),
      Rgba(72, 160, 72),  Rgba(72, 160, 72),  Rgba(72, 160, 72),   Rgba(72, 160, 72),
  };
  for (int32_t t = 0; t < 16; ++t) {
    const int32_t x = (t % 8) * kTile;
    const int32_t y = (t / 8) * kTile;
    FillBox(image, x, y, kTile, kTile, colours[t]);
    // A little texture so that the tiles read as tiles.
    FillBox(image, x + 4 + (t * 7) % 20, y + 6 + (t * 5) % 18, 3, 3, Rgba(255, 255, 255, 80));
    FillBox(image, x, y + kTile - 1, kTile, 1, Rgba(0, 0, 0, 40));
  }
  return image;
}

// Three steps in four directions: a hero in a blue coat.
PixelStore MakeHero() {
  PixelStore image(3 * kTile, 4 * kTile, true, Rgba(0, 0, 0, 0));
  for (int32_t direction = 0; direction < 4; ++direction) {
    for (int32_t step = 0; step < 3; ++step) {
      const int32_t x = step * kTile;
      const int32_t y = direction * kTile;
      FillBox(image, x + 10, y + 4, 12, 10, Rgba(250, 210, 170));       // face
      FillBox(image, x + 9, y + 2, 14, 4, Rgba(90, 60, 30));            // hair
      FillBox(image, x + 8, y + 14, 16, 12, Rgba(40, 80, 200));         // coat
      const int32_t stride = step == 1 ? 0 : (step == 0 ? -2 : 2);
      FillBox(image, x + 10 + stride, y + 26, 4, 6, Rgba(50, 40, 40));  // legs
      FillBox(image, x + 18 - stride, y + 26, 4, 6, Rgba(50, 40, 40));
      if (direction != 3) FillBox(image, x + 12 + direction * 2, y + 8, 2, 2, Rgba(0, 0, 0));  // eyes
    }
  }
  return image;
}

// Autotile pond water: three animation frames side by side, five patterns
// one under the other (0 open water, 1 to 4 with a lighter shore edge).
PixelStore MakeWater() {
  PixelStore image(3 * kTile, 5 * kTile, true, Rgba(0, 0, 0, 0));
  for (int32_t frame = 0; frame < 3; ++frame) {
    for (int32_t pattern = 0; pattern < 5; ++pattern) {
      const int32_t x = frame * kTile, y = pattern * kTile;
      FillBox(image, x, y, kTile, kTile, Rgba(50, 100, 200));
      // Wave glints that move with the frame.
      for (int32_t k = 0; k < 3; ++k)
        FillBox(image, x + (k * 11 + frame * 4) % (kTile - 6), y + 6 + k * 9, 6, 2, Rgba(140, 190, 240));
      if (pattern > 0) {
        FillBox(image, x, y, kTile, 3, Rgba(196, 170, 120));
        FillBox(image, x, y, 3, kTile, Rgba(196, 170, 120));
      }
    }
  }
  return image;
}

// A far view one screen in size: sky fading to the horizon over green hills.
PixelStore MakeSky() {
  PixelStore image(640, 480, true, Rgba(0, 0, 0));
  for (int32_t y = 0; y < 480; ++y) {
    const uint32_t light = static_cast<uint32_t>(y * 120 / 480);
    for (int32_t x = 0; x < 640; ++x) {
      const int32_t hill = 300 + static_cast<int32_t>(40 * ((x * 7 / 640) % 2 == 0 ? x % 91 : 91 - x % 91) / 91);
      image.Row(y)[x] = y > hill ? Rgba(60, 120 + static_cast<uint32_t>(y - hill) / 4, 70)
                                 : Rgba(90 + light, 150 + light / 2, 230);
    }
  }
  for (int32_t c = 0; c < 6; ++c) FillBox(image, 40 + c * 110, 60 + (c % 3) * 30, 70, 14, Rgba(245, 245, 250));
  return image;
}

// Four bars of a pentatonic tune over a drone, 8 seconds at 22050 Hz; the
// BGM loops it whole.
std::vector<float> MakeTune() {
  constexpr int32_t kRate = 22050;
  constexpr double kNotes[16] = {392.0, 440.0, 523.3, 587.3, 523.3, 440.0, 392.0, 329.6,
                                 392.0, 440.0, 523.3, 659.3, 587.3, 523.3, 440.0, 392.0};
  const int32_t noteFrames = kRate / 2;
  std::vector<float> tune(static_cast<size_t>(noteFrames) * 16);
  for (size_t i = 0; i < tune.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    const int32_t note = static_cast<int32_t>(i / static_cast<size_t>(noteFrames));
    const double inNote = static_cast<double>(i % static_cast<size_t>(noteFrames)) / kRate;
    const double envelope = std::exp(-3.0 * inNote) * std::min(1.0, inNote * 200.0);
    const double melody = std::sin(2 * M_PI * kNotes[note] * t) * envelope;
    const double drone = std::sin(2 * M_PI * 98.0 * t) * 0.15;
    tune[i] = static_cast<float>(0.35 * melody + drone);
  }
  return tune;
}

// A short bell: two partials fading over a third of a second.
std::vector<float> MakeChime() {
  constexpr int32_t kRate = 22050;
  std::vector<float> chime(static_cast<size_t>(kRate / 3));
  for (size_t i = 0; i < chime.size(); ++i) {
    const double t = static_cast<double>(i) / kRate;
    chime[i] = static_cast<float>(0.4 * std::exp(-9.0 * t) * (std::sin(2 * M_PI * 1318.5 * t) + 0.5 * std::sin(2 * M_PI * 1975.5 * t)));
  }
  return chime;
}

// System Database sound type `name` with one row naming `file`, followed by
// the ten spare rows that sounds played by file name borrow.
DbTestType MakeSoundType(const char* name, const std::string& file) {
  DbTestType type = MakeDbTestType(name, {2000, 1000, 1001, 1002}, 11);
  type.data.SetRow(0, DbDataRow{{0, 0, 0}, {file}});  // volume and tempo as recorded
  return type;
}

CommonEvent MakeEvent(const std::string& name, int32_t condition, int32_t variable, int32_t value,
                      const CommandBuilder& commands) {
  CommonEvent event;
  event.name = name;
  event.condition = condition;
  event.conditionVariable = variable;
  event.conditionValue = value;
  event.commands = commands.Commands();
  return event;
}

TestGame MakeDemo() {
  TestGame game = MakeTestGame(100, 9, 7);
  game.gameDat.strings[0] = "varn demo";
  game.gameDat.strings[7] = "CharaChip/hero.png";

  // The square: grass with a path across, water in one corner, walls round it.
  MapData& map = game.maps[0].second;
  for (int32_t x = 0; x < 20; ++x) {
    for (int32_t y = 0; y < 15; ++y) {
      int32_t tile = (x + y) % 5 == 0 ? 6 : 0;
      if (y == 7 || x == 9) tile = 2;
      if (x >= 15 && y >= 10) tile = 3;
      if (x == 0 || y == 0 || x == 19 || y == 14) tile = 4;
      // The top rows are open: the far view shows there.
      if (y <= 2) tile = kEmptyTileValue;
      // The pond is autotile 1 (chip 1 + 1) with its four corner digits.
      if (x >= 15 && y >= 10 && x < 19 && y < 14) tile = 200000;
      map.tileLayers[0].Set(static_cast<size_t>(x), static_cast<size_t>(y), tile);
    }
  }
  map.header.name = "Town square";

  TileSet& tiles = game.tileSets[0];
  tiles.name = "Town";
  tiles.imageNames[0] = "MapChip/town.png";
  tiles.chipFlags[32 + 3] = 0x0F;  // water and walls block every direction
  tiles.chipFlags[32 + 4] = 0x0F;
  tiles.chipFlags[1] = 0x0F;  // the pond
  tiles.imageNames[1] = "MapChip/water.png";
  for (size_t i = 2; i < tiles.imageNames.size(); ++i) tiles.imageNames[i].clear();

  // The far view, named as text: the file, 2/8 pixel drift a frame to the
  // left and a quarter of the map's scroll.
  MapSettingsRow start;
  start.file = game.maps[0].first;
  start.panorama = -3;
  start.panoramaText = "Picture/sky.png\n-2\n0\n4";
  start.bgm = 0;
  game.systemTypes[0] = MakeMapSettingsType({start});
  game.systemTypes[1] = MakeSoundType("BGM", "BGM/tune.ogg");
  game.systemTypes[2] = MakeSoundType("BGS", "");
  game.systemTypes[3] = MakeSoundType("SE", "SE/chime.ogg");

  // The window images and the text colours.
  game.systemTypes[10] = MakeWindowImageType(4, 2);
  game.systemTypes[12] = MakeTextColourType();

  // Common event 1 runs once at the start and greets the player; 2 counts
  // seconds for as long as the game runs.
  game.commonEvents.push_back(MakeEvent("Opening", (2 << 4) | 1, kVar1, 0,
                                        CommandBuilder()
                                            .Add(121, {kVar1, 1, 0, 0})
                                            .Add(140, {2 << 4, 0})  // the chime (SE 0)
                                            .Add(101, {}, {"Welcome to the \\c[2]town square\\c[0]!\n"
                                                           "ようこそ！ Walk with the arrow keys."})
                                            .Add(102, {2 | (3 << 4)}, {"Look around", "Rest a while"})
                                            .Add(401, {2})
                                            .Nested([](CommandBuilder& in) {
                                              in.Add(101, {}, {"The pond shimmers under a drifting sky."});
                                            })
                                            .Add(401, {3})
                                            .Nested([](CommandBuilder& in) {
                                              in.Add(101, {}, {"You rest a while by the path.\\."
                                                               " Time to go."});
                                            })
                                            .Add(499)
                                            .Add(121, {kVar2, 10, 0, 0})
                                            .Add(180, {30})
                                            .Add(121, {kVar3, kVar2, 5, 0})
                                            .Add(0)));
  game.commonEvents.push_back(MakeEvent("Clock", 3, kVar0, 0,
                                        CommandBuilder()
                                            .Add(121, {kVar0, 1, 0, 0x100})
                                            .Add(180, {60})
                                            .Add(0)));

  game.extraFiles.emplace_back("MapChip/town.png", WritePngFile(MakeTiles(), 6));
  game.extraFiles.emplace_back("CharaChip/hero.png", WritePngFile(MakeHero(), 6));
  game.extraFiles.emplace_back("MapChip/water.png", WritePngFile(MakeWater(), 6));
  game.extraFiles.emplace_back("Picture/sky.png", WritePngFile(MakeSky(), 6));
  game.extraFiles.emplace_back("BGM/tune.ogg", VorbisFile(MakeTune(), 22050));
  game.extraFiles.emplace_back("SE/chime.ogg", VorbisFile(MakeChime(), 22050));
  game.extraFiles.emplace_back(kNextCursorFile, WritePngFile(MakeNextCursorImage(4), 6));
  game.extraFiles.emplace_back(kWindowFrameFile, WritePngFile(MakeWindowFrameImage(), 6));
  game.extraFiles.emplace_back(kChoiceCursorFile, WritePngFile(MakeChoiceCursorImage(2), 6));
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
