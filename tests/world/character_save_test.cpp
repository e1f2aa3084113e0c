/*
 * Tests how a Game_Character's save record is written and read back. Write runs a measuring pass
 * and then a writing pass sized to that measure. Read sets gSaveVersion before ReadSave, because
 * the save version decides which trailing rows a record carries. OldRecord builds records by hand,
 * one version-gated block after another, so the tests can check that rows an older version lacks
 * leave the character's prior values alone. Every proper prefix of a record must fail with the
 * overflow flag set. SetUp and TearDown both reset gSaveVersion, since Read and the damaged-record
 * test change it.
 */
#include <gtest/gtest.h>

#include "data/files/save_buffer.h"
#include "state/run_state.h"
#include "support/command_builder.h"
#include "support/shell_values_guard.h"
#include "support/world_game.h"
#include "world/game_character.h"
#include "world/game_map.h"

namespace {

class CharacterSaveTest : public ::testing::Test {
 protected:
  void SetUp() override {
    RebuildMap();
    gSaveTextUtf8 = 1;
    gSaveVersion = SaveFormatVersion;
  }
  void TearDown() override {
    // The buffer is released and the version restored after every test, so a test that read an
    // older version does not leak that version into the next one.
    SaveReleaseBuffer();
    gSaveVersion = SaveFormatVersion;
  }

  // A character with every saved field away from its default.
  static Game_Character Rich() {
    Game_Character c;
    c.id = 7;
    c.x = 11;
    c.y = -1;
    c.height = 12;
    c.tileGraphic = 40;
    c.SetGraphic("CharaChip/heroTX.png");
    c.opacity = 128;
    c.blendKind = 2;
    c.direction = 9;
    c.pattern = 0;
    c.forcedRoute = 1;
    c.passThrough = 1;
    // The route has options and a step with parameters and a string, so the nested lists inside
    // the route rows are not empty when compared after the round trip.
    c.route = RouteBuilder().Options({1, 2, 3, 4, 5, 6}).Step(1).Step(44, {3, 4}, "x").Build();
    c.savedRoute = RouteBuilder().Step(2).Build();
    c.moveType = 3;
    c.moveSpeed = 5;
    c.moveFrequency = 1;
    c.animationSpeed = 4;
    c.routeIndex = 2;
    c.savedRouteIndex = 1;
    c.directionFixed = 1;
    c.drawOnTop = 1;
    c.eventRunning = 1;
    c.savedInts = {5, -6, 7};
    c.walkAnimation = 0;
    c.stepAnimation = 1;
    c.blinkColour = 0x646464;
    c.blinkPeriod = 30;
    c.blinkPhase = 4;
    c.blinkMode = 1;
    c.moveUnit = 2;
    c.opacityShiftTarget = -50;
    c.opacityShiftFrames = 20;
    c.opacityShiftRemaining = 9;
    // The empty middle entry checks that an empty string between two names survives the round trip
    // in place.
    c.overlayGraphics = {"hat.png", "", "cape.png"};
    c.fixedCell = 3;
    c.maskMode = 1;
    c.offsetX = 5;
    c.offsetY = 6;
    c.alwaysAnimate = 1;
    c.basePattern = 2;
    c.pageDirection = 8;
    return c;
  }

  // Both passes must advance gSavePos by the same amount. If they did not, the writing pass would
  // overrun or underfill the buffer sized by the measuring pass.
  static std::vector<uint8_t> Write(const Game_Character& c) {
    SaveBeginMeasuringPass();
    EXPECT_TRUE(c.WriteSave());
    const int32_t size = gSavePos;
    SaveBeginWritingPass(size);
    EXPECT_TRUE(c.WriteSave());
    EXPECT_EQ(gSavePos, size);
    return gSaveBuffer;
  }

  // A successful read must consume the whole buffer, so a reader that skips or misreads a row
  // fails here even if each field looks right.
  static bool Read(const std::vector<uint8_t>& bytes, Game_Character& into, int16_t version) {
    gSaveVersion = version;
    SaveBeginReading(bytes, 0);
    const bool ok = into.ReadSave();
    if (ok) {
      EXPECT_EQ(gSavePos, static_cast<int32_t>(bytes.size()));
    }
    return ok;
  }

  ShellValuesGuard shell_;
};

TEST_F(CharacterSaveTest, RecordRoundTrips) {
  const Game_Character source = Rich();
  const std::vector<uint8_t> bytes = Write(source);
  Game_Character c;
  ASSERT_TRUE(Read(bytes, c, SaveFormatVersion));
  EXPECT_EQ(c.id, 7);
  EXPECT_EQ(c.x, 11);
  EXPECT_EQ(c.y, -1);
  EXPECT_EQ(c.height, 12);
  // Rich never sets erased, so this checks that the default 0 survives the round trip.
  EXPECT_EQ(c.erased, 0);
  EXPECT_EQ(c.tileGraphic, 40);
  EXPECT_EQ(c.graphicName, "CharaChip/heroTX.png");
  // The layout 2 is not a saved field; it comes from the "TX" in the graphic name, as SetGraphic
  // detects it.
  EXPECT_EQ(c.chipLayout, 2);
  EXPECT_EQ(c.opacity, 128);
  EXPECT_EQ(c.blendKind, 2);
  EXPECT_EQ(c.direction, 9);
  EXPECT_EQ(c.pattern, 0);
  EXPECT_EQ(c.forcedRoute, 1);
  EXPECT_EQ(c.passThrough, 1);
  EXPECT_EQ(c.route, source.route);
  EXPECT_EQ(c.savedRoute, source.savedRoute);
  EXPECT_EQ(c.moveType, 3);
  EXPECT_EQ(c.moveSpeed, 5);
  EXPECT_EQ(c.moveFrequency, 1);
  EXPECT_EQ(c.animationSpeed, 4);
  EXPECT_EQ(c.routeIndex, 2);
  EXPECT_EQ(c.savedRouteIndex, 1);
  EXPECT_EQ(c.directionFixed, 1);
  EXPECT_EQ(c.drawOnTop, 1);
  EXPECT_EQ(c.eventRunning, 1);
  EXPECT_EQ(c.savedInts, source.savedInts);
  EXPECT_EQ(c.walkAnimation, 0);
  EXPECT_EQ(c.stepAnimation, 1);
  EXPECT_EQ(c.blinkColour, 0x646464);
  EXPECT_EQ(c.blinkPeriod, 30);
  EXPECT_EQ(c.blinkPhase, 4);
  EXPECT_EQ(c.blinkMode, 1);
  EXPECT_EQ(c.moveUnit, 2);
  EXPECT_EQ(c.opacityShiftTarget, -50);
  EXPECT_EQ(c.opacityShiftFrames, 20);
  EXPECT_EQ(c.opacityShiftRemaining, 9);
  EXPECT_EQ(c.overlayGraphics, source.overlayGraphics);
  EXPECT_EQ(c.fixedCell, 3);
  EXPECT_EQ(c.maskMode, 1);
  EXPECT_EQ(c.offsetX, 5);
  EXPECT_EQ(c.offsetY, 6);
  // The reader rebuilds the quarter position from the cell and the offset: 11 * 32 for x plus
  // offsetX 5 * 4 = 20, and -1 * 32 plus offsetY 6 * 4 = 24.
  EXPECT_EQ(c.quarterX, 11 * 32 + 20);
  EXPECT_EQ(c.quarterY, -32 + 24);
  EXPECT_EQ(c.alwaysAnimate, 1);
  EXPECT_EQ(c.basePattern, 2);
  EXPECT_EQ(c.pageDirection, 8);
  // The record as laid out: id, x, y, height, erased, tile graphic, the name.
  ASSERT_GE(bytes.size(), 23u);
  // Integers are stored low byte first: id at 0, x at 4, y at 8 (so -1 gives 0xFF there), height
  // at 12, the erased byte at 16, and the tile graphic from 17 to 20.
  EXPECT_EQ(bytes[0], 7);
  EXPECT_EQ(bytes[4], 11);
  EXPECT_EQ(bytes[8], 0xFF);
  EXPECT_EQ(bytes[16], 0);
  EXPECT_EQ(bytes[17], 40);
  // The name's length row takes two bytes, 21 then 0, and the name text starts at 23.
  EXPECT_EQ(bytes[21], 21);  // 20 bytes of name + 1
  EXPECT_EQ(bytes[22], 0);
  EXPECT_EQ(bytes[23], 'C');
}

// Writes a record the way an older program wrote it: the rows its save
// version has, nothing after them.
std::vector<uint8_t> OldRecord(int16_t version) {
  // Only the bytes up to gSavePos are copied out, so the returned record holds exactly the rows
  // written here.
  SaveBeginWritingPass(0);
  SaveWriteInt32(4);   // id
  SaveWriteInt32(6);   // x
  SaveWriteInt32(8);   // y
  SaveWriteInt32(0);   // height
  SaveWriteByte(0);    // erased
  SaveWriteInt32(-1);  // tile graphic
  SaveWriteString16("old$.png");
  // These are opacity, blend kind, direction 4 and pattern, in Rich's field order.
  for (int16_t v : {255, 0, 4, 1}) SaveWriteInt16(v);
  SaveWriteByte(0);
  SaveWriteByte(0);
  MoveRoute().WriteSave();
  MoveRoute().WriteSave();
  // These are move type 2, speed 9, frequency 3 and animation speed 40. The test expects speed and
  // animation speed both to come back as 6.
  for (int16_t v : {2, 9, 3, 40}) SaveWriteInt16(v);  // the speed and animation past their tables
  SaveWriteInt16(0);
  SaveWriteInt16(0);
  for (int i = 0; i < 3; ++i) SaveWriteByte(0);
  SaveWriteInt32(0);  // no saved ints
  if (version >= 112) {
    SaveWriteByte(0);
    SaveWriteByte(1);
  }
  if (version >= 115) {
    // Blink colour, period, phase and mode. Only the period 2 is checked against the preset 77.
    for (int32_t v : {1, 2, 3, 0}) SaveWriteInt32(v);
  }
  if (version >= 120) SaveWriteInt32(2);
  if (version >= 133) {
    // The opacity shift's target, frames and remaining; the remaining 30 is checked.
    for (int32_t v : {10, 20, 30}) SaveWriteInt32(v);
  }
  if (version >= 138) {
    // Two overlay names, then fixed cell 4, mask mode 1 and offsets 3 and 1. The offsets give the
    // quarter shifts 3 * 4 = 12 and 1 * 4 = 4 checked in the test.
    SaveWriteInt16(2);
    SaveWriteString16("");
    SaveWriteString16("wing.png");
    SaveWriteInt32(4);
    SaveWriteByte(1);
    SaveWriteInt32(3);
    SaveWriteInt32(1);
  }
  if (version >= 139) SaveWriteInt32(1);
  // One packed row: the page direction 6 in the high 16 bits and the base pattern 0 in the low
  // bits.
  if (version >= 140) SaveWriteInt32((6 << 16) | 0);
  std::vector<uint8_t> bytes(gSaveBuffer.begin(), gSaveBuffer.begin() + gSavePos);
  return bytes;
}

TEST_F(CharacterSaveTest, OlderVersionsKeepWhatTheyLack) {
  struct Case {
    int16_t version;
    bool animation, blink, unit, shift, overlays, always, packed;
  };
  // Versions 137 and 142 sit between thresholds, so they check that nothing extra is read there.
  const Case cases[] = {
      {111, false, false, false, false, false, false, false}, {112, true, false, false, false, false, false, false},
      {115, true, true, false, false, false, false, false},   {120, true, true, true, false, false, false, false},
      {133, true, true, true, true, false, false, false},     {137, true, true, true, true, false, false, false},
      {138, true, true, true, true, true, false, false},      {139, true, true, true, true, true, true, false},
      {140, true, true, true, true, true, true, true},        {142, true, true, true, true, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    Game_Character ch;
    // These presets differ from what the old records hold, so a block that is not read shows its
    // field unchanged.
    ch.moveUnit = 1;
    ch.blinkPeriod = 77;
    ch.basePattern = 1;
    ch.pageDirection = 2;
    ch.offsetX = 0;
    ASSERT_TRUE(Read(OldRecord(c.version), ch, c.version));
    EXPECT_EQ(ch.graphicName, "old$.png");
    // The "$" in the name gives layout -1.
    EXPECT_EQ(ch.chipLayout, -1);
    EXPECT_EQ(ch.direction, 4);
    EXPECT_EQ(ch.moveSpeed, 6);       // 9 clamped to the speed table
    EXPECT_EQ(ch.animationSpeed, 6);  // 40 clamped to the animation table
    EXPECT_EQ(ch.moveFrequency, 3);
    EXPECT_EQ(ch.stepAnimation, c.animation ? 1 : 0);
    EXPECT_EQ(ch.blinkPeriod, c.blink ? 2 : 77);
    EXPECT_EQ(ch.moveUnit, c.unit ? 2 : 1);
    EXPECT_EQ(ch.opacityShiftRemaining, c.shift ? 30 : 0);
    const std::vector<std::string> overlays =
        c.overlays ? std::vector<std::string>{"", "wing.png"} : std::vector<std::string>{};
    EXPECT_EQ(ch.overlayGraphics, overlays);
    EXPECT_EQ(ch.quarterX, 6 * 32 + (c.overlays ? 12 : 0));
    EXPECT_EQ(ch.quarterY, 8 * 32 + (c.overlays ? 4 : 0));
    EXPECT_EQ(ch.alwaysAnimate, c.always ? 1 : 0);
    EXPECT_EQ(ch.basePattern, c.packed ? 0 : 1);
    EXPECT_EQ(ch.pageDirection, c.packed ? 6 : 2);
  }
}

// The record still carries Rich's graphic and overlays. The expectations show that reading them
// into a non-player, erased event leaves the graphic empty and drops the overlays.
TEST_F(CharacterSaveTest, AnErasedEventKeepsItsEmptyGraphic) {
  Game_Character source = Rich();
  source.erased = 1;
  source.id = 3;
  const std::vector<uint8_t> bytes = Write(source);
  Game_Character c;
  c.isPlayer = 0;
  ASSERT_TRUE(Read(bytes, c, SaveFormatVersion));
  EXPECT_EQ(c.erased, 1);
  EXPECT_EQ(c.graphicName, "");
  EXPECT_TRUE(c.overlayGraphics.empty());
}

TEST_F(CharacterSaveTest, ShortOrDamagedRecordsFail) {
  const std::vector<uint8_t> bytes = Write(Rich());
  // Every cut from 0 up to one byte short must fail and set gSaveReadOverflow, so no row is read
  // past the end of the data.
  for (size_t cut = 0; cut < bytes.size(); ++cut) {
    Game_Character c;
    std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
    gSaveVersion = SaveFormatVersion;
    SaveBeginReading(part, 0);
    ASSERT_FALSE(c.ReadSave()) << cut;
    EXPECT_EQ(gSaveReadOverflow, 1) << cut;
  }
  // A saved-int count that the data cannot hold.
  std::vector<uint8_t> old = OldRecord(111);
  // In a version 111 record the saved-int count is the last four bytes. Setting its high byte to
  // 0x7F makes the count 0x7F000000, far more than the zero bytes that follow can hold.
  const size_t countAt = old.size() - 4;
  old[countAt + 3] = 0x7F;
  Game_Character c;
  gSaveVersion = 111;
  SaveBeginReading(old, 0);
  EXPECT_FALSE(c.ReadSave());
  EXPECT_TRUE(c.savedInts.empty());
}

}  // namespace
