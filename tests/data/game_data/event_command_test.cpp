/*
 * Tests reading event commands and move routes from the shared read buffer, and writing and
 * reading move routes through the save buffer. UseReadBuffer fills gReadBuffer and resets the
 * position, overrun and encoding globals that EventCommand::Read, MoveRoute::Read and
 * ReadEventCommandList consume. The bytes come from hand-written layouts or from the RouteOfSteps
 * and CommandList generators. The save tests use SaveRoute, which runs the measuring and writing
 * passes, then SaveBeginReading and MoveRoute::Read(1), checking gSaveReadOverflow. A final test
 * round-trips CommandBuilder output through DataFileWriter and ReadEventCommandList.
 */
#include "data/game_data/event_command.h"

#include <gtest/gtest.h>

#include "data/files/data_reader.h"
#include "data/files/save_buffer.h"
#include "data/text/char_codes.h"
#include "support/command_builder.h"

namespace {

// Resets all four globals so a position or overrun flag left by an earlier test cannot leak in.
// With utf8 = 0, command texts are converted according to gTextEncoding.
void UseReadBuffer(std::vector<uint8_t> bytes, int32_t utf8 = 1) {
  gReadBuffer.assign(bytes.begin(), bytes.end());
  gReadPos = 0;
  gReadOverrun = false;
  gReadTextIsUtf8 = utf8;
}

// One command written out byte by byte from the stored layout: code 101 and
// one operand 7, indent 3, the text "abc", and a route of two steps.
const std::vector<uint8_t> kCommandWithRoute = {
    0x02, 0x65, 0x00, 0x00, 0x00, 0x07, 0x00, 0x00, 0x00,  // 2 operands
    0x03,                                                  // indent
    0x01, 0x04, 0x00, 0x00, 0x00, 'a',  'b',  'c',  0x00,  // 1 text, L = 4
    0x01,                                                  // route flag
    0x11, 0x12, 0x13, 0x10, 0x14, 0x15,                    // options 1, 2, 3, 0, 4, 5
    0x02, 0x00, 0x00, 0x00,                                // 2 steps
    0x2C, 0x01, 0x05, 0x00, 0x00, 0x00, 0x03, 'h',  'i',  0x00, 0x01, 0x00, 0x01, 0x00,
};

// The read must consume exactly every byte. The options stored as 0x11, 0x12, 0x13, 0x10, 0x14,
// 0x15 come back as 0x10..0x15, so options[0] is the file's fourth byte. The second step has no
// operands and only the NUL as text, which reads back as "".
TEST(EventCommandRead, ReadsTheStoredLayout) {
  UseReadBuffer(kCommandWithRoute);
  EventCommand command;
  ASSERT_TRUE(command.Read());
  EXPECT_EQ(gReadPos, static_cast<int32_t>(kCommandWithRoute.size()));
  EXPECT_EQ(command.args, (std::vector<int32_t>{101, 7}));
  EXPECT_EQ(command.indent, 3);
  EXPECT_EQ(command.strings, (std::vector<std::string>{"abc"}));
  ASSERT_EQ(command.moveRoutes.size(), 1u);
  const MoveRoute& route = command.moveRoutes[0];
  EXPECT_EQ(route.options, (std::array<uint8_t, 6>{0x10, 0x11, 0x12, 0x13, 0x14, 0x15}));
  ASSERT_EQ(route.steps.size(), 2u);
  EXPECT_EQ(route.steps[0].code, 0x2C);
  EXPECT_EQ(route.steps[0].args, (std::vector<int32_t>{5}));
  EXPECT_EQ(route.steps[0].text, "hi");
  EXPECT_EQ(route.steps[1].code, 1);
  EXPECT_TRUE(route.steps[1].args.empty());
  EXPECT_EQ(route.steps[1].text, "");
}

TEST(EventCommandRead, StepTextsStayAsStoredWhileCommandTextsAreConverted) {
  // "あ" in code page 932 is 0x82 0xA0, in UTF-8 0xE3 0x81 0x82.
  const std::vector<uint8_t> bytes = {
      0x01, 0xC9, 0x00, 0x00, 0x00, 0x00,                                // code 201, indent 0
      0x01, 0x03, 0x00, 0x00, 0x00, 0x82, 0xA0, 0x00,                    // one text
      0x01, 0,    3,    3,    3,    3,    2,    0x01, 0x00, 0x00, 0x00,  // route of one step
      0x05, 0x00, 0x03, 0x82, 0xA0, 0x00,
  };
  gTextEncoding = 1;
  // Encoding flag 0 with gTextEncoding 1 converts the command text to UTF-8 but leaves the route
  // step text as stored.
  UseReadBuffer(bytes, 0);
  EventCommand command;
  ASSERT_TRUE(command.Read());
  EXPECT_EQ(command.strings[0], "\xE3\x81\x82");
  EXPECT_EQ(command.moveRoutes[0].steps[0].text, "\x82\xA0");
}

TEST(EventCommandRead, RouteFlagReplacesOrKeepsTheRoutesItHolds) {
  const MoveRoute marker = [] {
    MoveRoute r;
    // options[0] = 9 marks routes that were held before the read, unlike the file's 0x10.
    r.options[0] = 9;
    return r;
  }();
  struct Case {
    int8_t flag;
    size_t routesBefore;
    size_t routesAfter;
    bool fromFile;  // the first route is the file's (options[0] 0x10)
  };
  const Case cases[] = {
      {0, 1, 1, false}, {-1, 1, 1, false}, {0, 0, 0, false}, {1, 0, 1, true}, {1, 2, 1, true}, {127, 1, 1, true},
  };
  for (const Case& c : cases) {
    // One operand (code 1), indent 0, no texts, then the route flag.
    std::vector<uint8_t> bytes = {0x01, 0x01, 0, 0, 0, 0x00, 0x00, static_cast<uint8_t>(c.flag)};
    if (c.flag >= 1) {
      // Options in stored order, putting 0x10 into options[0], followed by a four-byte step count
      // of zero.
      const uint8_t route[] = {0x11, 0x12, 0x13, 0x10, 0x14, 0x15, 0, 0, 0, 0};
      bytes.insert(bytes.end(), std::begin(route), std::end(route));
    }
    UseReadBuffer(bytes);
    EventCommand command;
    command.moveRoutes.assign(c.routesBefore, marker);
    ASSERT_TRUE(command.Read()) << int(c.flag);
    ASSERT_EQ(command.moveRoutes.size(), c.routesAfter) << int(c.flag) << " " << c.routesBefore;
    if (c.routesAfter > 0) {
      EXPECT_EQ(command.moveRoutes[0].options[0], c.fromFile ? 0x10 : 9);
    }
  }
}

std::vector<uint8_t> RouteOfSteps(int32_t count) {
  // Default options, then the step count in little-endian order.
  std::vector<uint8_t> bytes = {0, 3, 3, 3, 3, 2};
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(count >> shift));
  for (int32_t i = 0; i < count; ++i) {
    // Code 1, no operands, and a text length of 1 holding the NUL alone: 4 bytes per step.
    const uint8_t step[] = {1, 0, 1, 0};
    bytes.insert(bytes.end(), std::begin(step), std::end(step));
  }
  return bytes;
}

TEST(MoveRouteRead, AcceptsUpTo65536StepsAndRefusesMore) {
  UseReadBuffer(RouteOfSteps(MoveRoute::kMaxSteps));
  MoveRoute route;
  EXPECT_TRUE(route.Read());
  EXPECT_EQ(route.steps.size(), 65536u);

  UseReadBuffer(RouteOfSteps(MoveRoute::kMaxSteps + 1));
  MoveRoute kept;
  kept.steps.resize(2);
  // kMaxSteps + 1 is refused, and the two steps the route already held are left as they were.
  EXPECT_FALSE(kept.Read());
  EXPECT_EQ(kept.steps.size(), 2u);
}

TEST(MoveRouteRead, RefusesCountsTheBytesCannotHold) {
  // The count sits at bytes 6..9 with no step bytes after it. So -1 is negative, and 1000 steps
  // would need 4000 bytes that are absent. Each is refused with steps left empty.
  for (int32_t count : {-1, 1000, 0x7FFFFFFF}) {
    std::vector<uint8_t> bytes = RouteOfSteps(0);
    for (int i = 0; i < 4; ++i) bytes[6 + i] = static_cast<uint8_t>(count >> (8 * i));
    UseReadBuffer(bytes);
    MoveRoute route;
    EXPECT_FALSE(route.Read()) << count;
    EXPECT_TRUE(route.steps.empty()) << count;
  }
}

TEST(EventCommandRead, RefusesNegativeCountsAndEveryTruncation) {
  std::vector<uint8_t> negativeArgs = kCommandWithRoute;
  // Byte 0 is the operand count; 0xFE reads as negative.
  negativeArgs[0] = 0xFE;
  std::vector<uint8_t> negativeTexts = kCommandWithRoute;
  // Byte 10 is the text count; 0x80 reads as negative.
  negativeTexts[10] = 0x80;
  for (const auto& bytes : {negativeArgs, negativeTexts}) {
    UseReadBuffer(bytes);
    EventCommand command;
    EXPECT_FALSE(command.Read());
  }
  // Every prefix shorter than the full layout must fail, and the position must never pass the cut.
  for (size_t length = 0; length < kCommandWithRoute.size(); ++length) {
    UseReadBuffer(std::vector<uint8_t>(kCommandWithRoute.begin(), kCommandWithRoute.begin() + length));
    EventCommand command;
    EXPECT_FALSE(command.Read()) << "cut at " << length;
    EXPECT_LE(gReadPos, static_cast<int32_t>(length));
  }
}

// A four-byte count, then 8-byte commands: one operand holding code (truncated to a byte), indent
// 0, no texts and route flag 0.
std::vector<uint8_t> CommandList(int32_t count, int32_t code) {
  std::vector<uint8_t> bytes;
  for (int shift = 0; shift < 32; shift += 8) bytes.push_back(static_cast<uint8_t>(count >> shift));
  for (int32_t i = 0; i < count; ++i) {
    const uint8_t command[] = {0x01, static_cast<uint8_t>(code), 0, 0, 0, 0, 0, 0};
    bytes.insert(bytes.end(), std::begin(command), std::end(command));
  }
  return bytes;
}

TEST(EventCommandList, TheLastCommandEndsTheEvent) {
  UseReadBuffer(CommandList(3, 101));
  std::vector<EventCommand> list;
  // All three stored commands are 101, yet the last is read back as CmdEndOfEvent.
  ASSERT_TRUE(ReadEventCommandList(list));
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0].Code(), 101);
  EXPECT_EQ(list[1].Code(), 101);
  EXPECT_EQ(list[2].Code(), CmdEndOfEvent);
}

TEST(EventCommandList, ADamagedListIsTheEndOfTheEventAlone) {
  std::vector<uint8_t> truncated = CommandList(3, 101);
  truncated.resize(truncated.size() - 3);
  std::vector<uint8_t> huge = CommandList(1, 101);
  huge[3] = 0x40;  // about a billion commands in a 12-byte file
  // Count 0, count -1, a count far beyond the bytes, and a list cut 3 bytes short all fail. Each
  // leaves the five entries held before replaced by a lone end command.
  for (const auto& bytes : {CommandList(0, 0), CommandList(-1, 0), huge, truncated}) {
    UseReadBuffer(bytes);
    std::vector<EventCommand> list(5);
    EXPECT_FALSE(ReadEventCommandList(list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].Code(), CmdEndOfEvent);
  }
}

TEST(EventCommandDefaults, DefaultListsEndTheEvent) {
  const std::vector<EventCommand> list = MakeEndOfEventList();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].Code(), CmdEndOfEvent);
  const EventCommand command;
  EXPECT_EQ(command.args, std::vector<int32_t>{0});
  // A default route's options are 0, 3, 3, 3, 3, 2, the same bytes RouteOfSteps writes.
  EXPECT_EQ(MoveRoute().options, (std::array<uint8_t, 6>{0, 3, 3, 3, 3, 2}));
}

// Writes the route through both passes of the save writer.
std::vector<uint8_t> SaveRoute(const MoveRoute& route) {
  // The measuring pass only advances gSavePos. Its size then sets the buffer for the writing pass,
  // and the check below confirms that both passes wrote the same length.
  SaveBeginMeasuringPass();
  route.WriteSave();
  const int32_t size = gSavePos;
  SaveBeginWritingPass(size);
  route.WriteSave();
  std::vector<uint8_t> bytes(gSaveBuffer.begin(), gSaveBuffer.begin() + gSavePos);
  EXPECT_EQ(static_cast<int32_t>(bytes.size()), size);
  SaveReleaseBuffer();
  return bytes;
}

TEST(MoveRouteSave, WritesTheStoredLayoutAndReadsItBack) {
  const MoveRoute route =
      RouteBuilder().Options({0x10, 0x11, 0x12, 0x13, 0x14, 0x15}).Step(0x2C, {5}, "hi").Step(1).Build();
  const std::vector<uint8_t> bytes = SaveRoute(route);
  // The same bytes as the data files hold (the step without text writes a
  // length of 1 and the NUL alone).
  const std::vector<uint8_t> expected(kCommandWithRoute.begin() + 20, kCommandWithRoute.end());
  EXPECT_EQ(bytes, expected);
  SaveBeginReading(bytes, 0);
  MoveRoute back;
  // Read(1) reads from the buffer set by SaveBeginReading rather than from gReadBuffer.
  ASSERT_TRUE(back.Read(1));
  EXPECT_EQ(back, route);
  EXPECT_EQ(gSaveReadOverflow, 0);
  SaveReleaseBuffer();
}

TEST(MoveRouteSave, AShortSaveBufferFailsWithTheOverflowFlag) {
  const std::vector<uint8_t> bytes = SaveRoute(RouteBuilder().Step(1, {1, 2}, "abc").Step(2).Build());
  // Each cut lands inside a different part of the route; every one fails and sets
  // gSaveReadOverflow to 1.
  for (size_t cut : {size_t{3}, size_t{8}, size_t{12}, bytes.size() - 1}) {
    SaveBeginReading(std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)), 0);
    MoveRoute route;
    EXPECT_FALSE(route.Read(1)) << cut;
    EXPECT_EQ(gSaveReadOverflow, 1) << cut;
    SaveReleaseBuffer();
  }
}

// Counts are one byte when saved. So 300 operands come back as 255, and a 300-character text comes
// back as 254 characters, because its length byte also counts the NUL.
TEST(MoveRouteSave, CutsWhatTheOneByteCountsCannotHold) {
  const MoveRoute route = RouteBuilder().Step(7, std::vector<int32_t>(300, 9), std::string(300, 'x')).Build();
  SaveBeginReading(SaveRoute(route), 0);
  MoveRoute back;
  ASSERT_TRUE(back.Read(1));
  ASSERT_EQ(back.steps.size(), 1u);
  EXPECT_EQ(back.steps[0].args, std::vector<int32_t>(255, 9));
  EXPECT_EQ(back.steps[0].text, std::string(254, 'x'));
  SaveReleaseBuffer();
}

TEST(CommandBuilder, RoundTripsThroughTheStoredForm) {
  CommandBuilder b;
  // Adds 111, then 101 and 201 (with a route) at indent 1, then 499 at indent 0.
  b.Add(111, {1, 2000000, 5})
      .Nested([](CommandBuilder& in) { in.Add(101, {}, {"yes"}).Add(201, {-2}).Route(RouteBuilder().Step(3).Build()); })
      .Add(499);
  const std::vector<EventCommand> built = b.Build();
  // Build appends an end command to the four added commands, giving 5; Commands() returns the four
  // without it.
  ASSERT_EQ(built.size(), 5u);
  EXPECT_EQ(built[1].indent, 1);
  EXPECT_EQ(built[3].indent, 0);
  EXPECT_EQ(built.back().Code(), CmdEndOfEvent);

  DataFileWriter out(true, 1);
  // Writes only the four added commands, so the last command read back is the 499.
  WriteEventCommands(out, b.Commands());
  UseReadBuffer(out.bytes());
  std::vector<EventCommand> read;
  ASSERT_TRUE(ReadEventCommandList(read));
  ASSERT_EQ(read.size(), 4u);
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(read[i].args, built[i].args) << i;
    EXPECT_EQ(read[i].indent, built[i].indent) << i;
    EXPECT_EQ(read[i].strings, built[i].strings) << i;
    EXPECT_EQ(read[i].moveRoutes, built[i].moveRoutes) << i;
  }
  EXPECT_EQ(read[3].Code(), CmdEndOfEvent);  // the stored 499 became the end
}

}  // namespace
