/*
 * Builds the demo's two maps, the town and the inn. Each map is first made with its events, whose
 * pages come from Person, Thing or Invisible with a command list from one of the talk or door
 * builders. A MapPainter then writes the ground and object tile layers into the finished MapData.
 * The inn door in town and the way out of the inn are touch events whose transfers point at each
 * other's map, landing the hero near the far door rather than on it.
 */
#include "demo/maps.h"

#include <string>
#include <vector>

#include "demo/art.h"
#include "demo/canvas.h"
#include "demo/script.h"
#include "support/world_game.h"

namespace {

// Tile layer indices. Trees, barrels and furniture go on the objects layer above the ground.
constexpr int32_t kGround = 0, kObjects = 1;
// Autotile cells are stored as (number + 1) * 100000 plus a corner code, so the pond's cells start
// at 200000.
constexpr int32_t kPond = 1;  // autotile 1 of the tileset

// Page settings: triggers and the route's option bytes.
constexpr uint8_t kActionKey = 0, kPlayerTouch = 3;
constexpr uint8_t kCustomRoute = 1;
constexpr uint8_t kWalkAnimation = 2;
constexpr uint8_t kRepeat = 1;

// Route steps.
constexpr uint8_t kStepDown = 0, kStepLeft = 1, kStepRight = 2, kStepUp = 3;
constexpr uint8_t kFaceDown = 8;
constexpr uint8_t kWaitFrames = 47;

// Writes straight into the MapData it was given, so it must not outlive that map; callers keep x
// and y inside the map, since they are cast to size_t.
class MapPainter {
 public:
  explicit MapPainter(MapData& map) : map_(map) {}
  void Set(int32_t layer, int32_t x, int32_t y, int32_t tile) {
    map_.tileLayers[static_cast<size_t>(layer)].Set(static_cast<size_t>(x), static_cast<size_t>(y), tile);
  }
  void Fill(int32_t layer, int32_t x, int32_t y, int32_t w, int32_t h, int32_t tile) {
    for (int32_t j = y; j < y + h; ++j)
      for (int32_t i = x; i < x + w; ++i) Set(layer, i, j, tile);
  }
  int32_t Get(int32_t layer, int32_t x, int32_t y) const {
    return map_.tileLayers[static_cast<size_t>(layer)][static_cast<size_t>(x)][static_cast<size_t>(y)];
  }
  // A tree: its top over characters, its trunk in the way.
  void Tree(int32_t x, int32_t y) {
    Set(kObjects, x, y, kTreeTop);
    Set(kObjects, x, y + 1, kTreeTrunk);
  }
  // An autotile area: every cell gets the corner code that joins it to its
  // neighbours (cells outside the map count as joined).
  void Autotile(int32_t layer, int32_t x, int32_t y, int32_t w, int32_t h, int32_t number) {
    // Filling the area with the bare base first makes every cell of it count as joined while the
    // codes are worked out. A coded cell still divides to number + 1, because a code is at most
    // 4444.
    const int32_t base = (number + 1) * 100000;
    Fill(layer, x, y, w, h, base);
    auto joined = [&](int32_t cx, int32_t cy) {
      if (cx < 0 || cy < 0 || cx >= map_.header.width || cy >= map_.header.height) return true;
      return Get(layer, cx, cy) / 100000 == number + 1;
    };
    for (int32_t j = y; j < y + h; ++j) {
      for (int32_t i = x; i < x + w; ++i) {
        int32_t code = 0;
        // Quarters top-left, top-right, bottom-left, bottom-right.
        const int32_t dxs[4] = {-1, 1, -1, 1}, dys[4] = {-1, -1, 1, 1};
        for (int32_t q = 0; q < 4; ++q) {
          const bool v = joined(i, j + dys[q]), hz = joined(i + dxs[q], j), d = joined(i + dxs[q], j + dys[q]);
          // 4 when the vertical, horizontal and diagonal neighbours all join, 3 when only the
          // diagonal is missing, 1 for just the vertical one, 2 for just the horizontal one, 0 for
          // neither. The pond's top-left cell (28, 21) gets digits 0, 2, 1, 4, so tile 200214.
          const int32_t digit = v && hz ? (d ? 4 : 3) : v ? 1 : hz ? 2 : 0;
          code = code * 10 + digit;
        }
        Set(layer, i, j, base + code);
      }
    }
  }

 private:
  MapData& map_;
};

// A repeating custom route with animation speed 3. Each kWaitFrames step takes the next entry of
// `waits` in order, and waits.at throws std::out_of_range if there are fewer waits than wait
// steps.
MoveRoute Route(uint8_t speed, uint8_t frequency, std::vector<uint8_t> steps, std::vector<int32_t> waits = {}) {
  RouteBuilder route;
  // Option bytes: move type, animation speed, move speed, frequency, page
  // options, route options.
  route.Options({kCustomRoute, 3, speed, frequency, kWalkAnimation, kRepeat});
  size_t wait = 0;
  for (uint8_t step : steps) {
    if (step == kWaitFrames) {
      route.Step(step, {waits.at(wait++)});
    } else {
      route.Step(step);
    }
  }
  return route.Build();
}

// A townsperson: started with the action key, drawn from a character sheet, facing `direction` at
// first and moving by `route`.
EventPage Person(const std::string& sheet, uint8_t direction, MoveRoute route, const CommandBuilder& talk) {
  EventPage page = MakeTestPage(kActionKey, kWalkAnimation, talk.Build());
  page.graphicName = sheet;
  page.startDirection = direction;
  page.moveRoute = std::move(route);
  return page;
}

// An event drawn as a tile of the tileset (a door, the guest book).
EventPage Thing(int32_t tile, uint8_t trigger, const CommandBuilder& commands) {
  // graphicId holds a tileset tile such as kDoor or kBook.
  EventPage page = MakeTestPage(trigger, 0, commands.Build());
  page.graphicId = tile;
  return page;
}

// An event nobody sees: a door way or the words of a sign.
EventPage Invisible(uint8_t trigger, const CommandBuilder& commands) {
  return MakeTestPage(trigger, 0, commands.Build());
}

CommandBuilder MiraTalk() {
  CommandBuilder b;
  // Mira turns to the hero before her window opens with face 1, her place in the MakeFaces row.
  FacePlayer(b);
  WindowOn(b, 1);
  Message(b,
          "\\c[2]Mira\\c[0]\nGood day! The inn is up the path,\nnorth-east of here. Ada keeps a guest\nbook there: "
          "write in it to save.");
  Message(b,
          "\\c[2]Mira\\c[0]\nI walk this road every morning:\nfour steps there, four steps back.\nIt keeps the legs "
          "young!");
  WindowOff(b);
  return b;
}

CommandBuilder TomTalk() {
  CommandBuilder b;
  FacePlayer(b);
  WindowOn(b, 2);
  Message(b, "\\c[2]Old Tom\\c[0]\nThe pond? Best \\i[3] fish in the county,\nthey say.");
  Choice(b, {"Caught any today?", "Good luck!"},
         {[](CommandBuilder& in) {
            Message(in,
                    "\\c[2]Old Tom\\c[0]\nNot one. But the sky drifts by all\nthe same, and that is worth the wait.");
          },
          [](CommandBuilder& in) { Message(in, "\\c[2]Old Tom\\c[0]\nHa! Luck has nothing to do with it."); }});
  WindowOff(b);
  return b;
}

CommandBuilder PipTalk() {
  CommandBuilder b;
  FacePlayer(b);
  // Pip has no face in the face row, so his window shows none.
  WindowOn(b, kNoFace);
  Message(b, "\\c[2]Pip\\c[0]\nI found a \\i[1] coin by the square! Round and round\nI go, maybe there's another one.");
  WindowOff(b);
  return b;
}

CommandBuilder SignWords() {
  CommandBuilder b;
  WindowOn(b, kNoFace);
  // The \i[2] heart marks the inn and the \i[3] fish the pond, the icon numbers MakeIcon draws.
  Message(b, "\\c[2]VARN\\c[0]\n\\i[2] The Sleeping Cat inn: north-west\n\\i[3] The pond: south-east");
  WindowOff(b);
  return b;
}

CommandBuilder LockedDoor() {
  CommandBuilder b;
  WindowOn(b, kNoFace);
  Message(b, "The door is locked. Nobody seems to be at home.");
  WindowOff(b);
  return b;
}

CommandBuilder IntoTheInn() {
  CommandBuilder b;
  PlaySe(b, kDoorSe);
  // Lands at (10, 12), two cells above the inn's way-out touch event at (10, 14).
  Transfer(b, kInnMap, 10, 12);
  return b;
}

CommandBuilder OutOfTheInn() {
  CommandBuilder b;
  PlaySe(b, kDoorSe);
  // Lands at (11, 11) on the path, one cell below the inn door's touch event at (11, 10).
  Transfer(b, kTownMap, 11, 11);
  return b;
}

CommandBuilder AdaTalk() {
  CommandBuilder b;
  // No FacePlayer here: Ada stands at (5, 5), just behind the counter that MakeInn lays along row
  // 6.
  WindowOn(b, 3);
  Message(b,
          "\\c[2]Ada\\c[0]\nWelcome to the Sleeping Cat! Sign the\nguest book on the table over there,\nand your "
          "journey is kept safe.");
  Choice(b, {"Tell me about Varn.", "Just looking around."},
         {[](CommandBuilder& in) {
            Message(in,
                    "\\c[2]Ada\\c[0]\nA small town at the edge of the map.\nBigger than the screen, mind: walk\nand "
                    "the view follows you.");
          },
          [](CommandBuilder& in) { Message(in, "\\c[2]Ada\\c[0]\nTake your time, dear."); }});
  WindowOff(b);
  return b;
}

// The place to save and load. The window is taken away before saving, so
// that a loaded game does not come back with an empty window on screen.
CommandBuilder GuestBook() {
  CommandBuilder b;
  WindowOn(b, kNoFace);
  Message(b, "The guest book lies open on the table.");
  Choice(b, {"Write in it (save)", "Read it back (load)", "Leave it"},
         {[](CommandBuilder& in) {
            WindowOff(in);
            SaveGame(in);
            PlaySe(in, kChimeSe);
            WindowOn(in, kNoFace);
            Message(in, "Your journey is written in the book.");
          },
          [](CommandBuilder& in) {
            WindowOff(in);
            LoadGame(in);
            // Only reached when there was nothing to load.
            WindowOn(in, kNoFace);
            Message(in, "Nothing has been written in the book yet.");
          }});
  WindowOff(b);
  return b;
}

}  // namespace

// Events are placed first, then the layers are painted in order. Later calls overwrite earlier
// ones, so roads, square, houses and pond go down after the grass.
MapData MakeTown() {
  // Mira paces row 15 from x 8 to 4 and back, waiting 60 frames at each end. Tom walks x 29 to 32
  // on row 20, just north of the pond, facing down for 120 frames at each end. Pip's sixteen steps
  // trace a ring through (22, 13), (22, 17) and (18, 17) back to his start.
  MapData map = MakeTestMap(
      40, 30,
      {
          MakeTestEvent(1, "Mira", 8, 15,
                        {Person("CharaChip/mira.png", 4,
                                Route(3, 1,
                                      {kStepLeft, kStepLeft, kStepLeft, kStepLeft, kWaitFrames, kStepRight, kStepRight,
                                       kStepRight, kStepRight, kWaitFrames},
                                      {60, 60}),
                                MiraTalk())}),
          MakeTestEvent(2, "Old Tom", 29, 20,
                        {Person("CharaChip/tom.png", 2,
                                Route(2, 1,
                                      {kStepRight, kStepRight, kStepRight, kFaceDown, kWaitFrames, kStepLeft, kStepLeft,
                                       kStepLeft, kFaceDown, kWaitFrames},
                                      {120, 120}),
                                TomTalk())}),
          // Round and round the square without a stop, at half the
          // hero's pace, so that a player who walks after him
          // catches him up and can talk to him.
          MakeTestEvent(
              3, "Pip", 18, 13,
              {Person("CharaChip/pip.png", 6,
                      Route(2, 0,
                            {kStepRight, kStepRight, kStepRight, kStepRight, kStepDown, kStepDown, kStepDown, kStepDown,
                             kStepLeft, kStepLeft, kStepLeft, kStepLeft, kStepUp, kStepUp, kStepUp, kStepUp}),
                      PipTalk())}),
          MakeTestEvent(4, "Inn door", 11, 10, {Invisible(kPlayerTouch, IntoTheInn())}),
          MakeTestEvent(5, "Locked door", 27, 10, {Thing(kDoor, kActionKey, LockedDoor())}),
          MakeTestEvent(6, "Sign", 18, 19, {Invisible(kActionKey, SignWords())}),
      });
  map.header.name = "Varn";
  MapPainter paint(map);
  // Grass with tufts and flowers here and there; the top rows are open for
  // the far view of sky and hills.
  for (int32_t y = 3; y < 30; ++y) {
    for (int32_t x = 0; x < 40; ++x) {
      // The fixed seed 77 gives the same layout each run: a hash under 10 makes a tuft and 10 to
      // 14 makes flowers, about 10% and 5% of cells.
      const uint32_t h = Hash(static_cast<uint32_t>(x), static_cast<uint32_t>(y), 77) % 100;
      paint.Set(kGround, x, y, h < 10 ? kGrassTuft : h < 15 ? kFlowers : kGrass);
    }
  }
  // The town wall.
  paint.Fill(kGround, 0, 3, 40, 1, kStoneWall);
  paint.Fill(kGround, 0, 29, 40, 1, kStoneWall);
  paint.Fill(kGround, 0, 3, 1, 27, kStoneWall);
  paint.Fill(kGround, 39, 3, 1, 27, kStoneWall);
  // Roads and the square.
  paint.Fill(kGround, 1, 15, 38, 1, kPath);
  paint.Fill(kGround, 20, 4, 1, 25, kPath);
  paint.Fill(kGround, 11, 11, 1, 4, kPath);
  paint.Fill(kGround, 27, 11, 1, 4, kPath);
  paint.Fill(kGround, 17, 12, 7, 7, kCobbles);
  // The inn (door at 11, 10) and the locked house (door at 27, 10).
  for (int32_t left : {8, 24}) {
    paint.Fill(kGround, left, 5, 7, 3, kRoof);
    paint.Fill(kGround, left, 8, 7, 1, kRoofEdge);
    paint.Fill(kGround, left, 9, 7, 2, kHouseWall);
    paint.Set(kGround, left + 1, 9, kHouseWindow);
    paint.Set(kGround, left + 5, 9, kHouseWindow);
  }
  paint.Set(kGround, 11, 10, kDoor);
  paint.Set(kObjects, 15, 9, kBarrel);
  paint.Set(kObjects, 15, 10, kBarrel);
  paint.Fill(kGround, 2, 21, 7, 1, kFence);
  paint.Fill(kGround, 3, 22, 5, 3, kFlowers);
  // The sign tile shares its cell with the Sign event, one row below the square.
  paint.Set(kGround, 18, 19, kSign);
  // The pond, south-east.
  paint.Autotile(kGround, 28, 21, 8, 6, kPond);
  // Each pair is a tree's top cell, with its trunk one row below; the trees on row 26 keep their
  // trunks at 27, inside the wall.
  for (auto [x, y] : std::vector<std::pair<int32_t, int32_t>>{{3, 5},
                                                              {5, 8},
                                                              {2, 11},
                                                              {4, 17},
                                                              {10, 24},
                                                              {3, 26},
                                                              {14, 20},
                                                              {16, 26},
                                                              {24, 22},
                                                              {37, 5},
                                                              {35, 9},
                                                              {37, 13},
                                                              {33, 17},
                                                              {25, 26},
                                                              {31, 5},
                                                              {6, 12}})
    paint.Tree(x, y);
  return map;
}

// Ada has an empty route and stands still. The guest book event, drawn as kBook, sits on the table
// tile painted at the same cell.
MapData MakeInn() {
  MapData map = MakeTestMap(20, 15,
                            {
                                MakeTestEvent(1, "Ada", 5, 5, {Person("CharaChip/ada.png", 2, MoveRoute(), AdaTalk())}),
                                MakeTestEvent(2, "Guest book", 14, 5, {Thing(kBook, kActionKey, GuestBook())}),
                                MakeTestEvent(3, "Way out", 10, 14, {Invisible(kPlayerTouch, OutOfTheInn())}),
                            });
  map.header.name = "The Sleeping Cat";
  MapPainter paint(map);
  // The dark fill stays only as a border. The floor covers x 1..18, y 3..13, plus the exit cell
  // (10, 14) where the way-out event sits.
  paint.Fill(kGround, 0, 0, 20, 15, kDark);
  paint.Fill(kGround, 1, 1, 18, 1, kUpperWall);
  paint.Fill(kGround, 1, 2, 18, 1, kInnerWall);
  paint.Fill(kGround, 1, 3, 18, 11, kFloor);
  paint.Set(kGround, 10, 14, kFloor);
  for (int32_t x : {2, 3, 16, 17}) paint.Set(kGround, x, 2, kShelf);
  paint.Fill(kGround, 2, 6, 7, 1, kCounter);
  paint.Fill(kGround, 9, 8, 3, 3, kRug);
  // This rug cell leads to the exit; the hero arriving from town lands just above it, at (10, 12).
  paint.Set(kGround, 10, 13, kRug);
  paint.Set(kObjects, 14, 5, kTable);
  paint.Set(kObjects, 14, 10, kTable);
  paint.Set(kObjects, 13, 10, kStool);
  paint.Set(kObjects, 15, 10, kStool);
  paint.Set(kObjects, 16, 12, kBed);
  paint.Set(kObjects, 17, 12, kBed);
  paint.Set(kObjects, 18, 3, kPlant);
  paint.Set(kObjects, 1, 12, kPlant);
  paint.Set(kObjects, 2, 12, kBarrel);
  paint.Set(kObjects, 3, 12, kBarrel);
  return map;
}
