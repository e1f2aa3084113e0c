// The debug-text commands: the picture and variable watches, texts logged
// while the debug window is open, the message box, and the clearing command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/game_scene.h"
#include "app/program_globals.h"
#include "data/error_report.h"
#include "interpreter/commands/command_families.h"
#include "platform/backends/backend.h"
#include "presentation/picture_shell.h"
#include "state/game_interpreter.h"
#include "state/shell_values.h"
#include "state/value_watch.h"
#include "state/variables_fixture.h"
#include "support/command_builder.h"
#include "support/message_box_catcher.h"

namespace {

// Fixture for the debug-text commands: SetUp starts each test with an empty debug log, the debug
// window open and not marked dirty, and TearDown also empties both watch sets and publishes an
// empty event location so no watch or location carries into a later test.
class DebugTextTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    gDebugText.clear();
    gDebugWindowOpen = 1;
    gDebugWindowDirty = 0;
  }
  void TearDown() override {
    in_ = Game_Interpreter();
    gDebugText.clear();
    gDebugWindowOpen = 0;
    gDebugWindowDirty = 0;
    gValWatchIds.clear();
    gPictureWatchNumbers.clear();
    PublishEventLocation(EventLocation{});
    VariablesTest::TearDown();
  }
  // Builds a one-command list holding the text, points the interpreter's current command at its
  // only entry and dispatches it through RunMessageCommand.
  CommandResult Run(int32_t code, const std::string& text) {
    list_ = CommandBuilder().Add(code, {}, {text}).Build();
    in_.BeginCommands(&list_);
    in_.currentCommand = &list_[0];
    return RunMessageCommand(in_, code);
  }

  // Kept as a member because BeginCommands is handed its address, so the list must outlive each
  // Run call.
  std::vector<EventCommand> list_;
  Game_Interpreter in_;
  MessageBoxCatcher boxes_;
};

TEST_F(DebugTextTest, WatchesAndLoggedTexts) {
  in_.commonEvent = 2;
  // The watch id checked below is 15000203, not the number written in the text, and the log is
  // expected to name that id and set the dirty flag.
  EXPECT_EQ(Run(106, "ValWatch:ON=1600003"), CommandResult::Continue);
  EXPECT_EQ(gValWatchIds.count(15000203), 1u);
  EXPECT_NE(gDebugText.find("15000203"), std::string::npos);
  EXPECT_EQ(gDebugWindowDirty, 1);

  Run(106, "PictureWatch:ON=7");
  EXPECT_EQ(gPictureWatchNumbers.count(7), 1u);
  Run(106, "PictureWatch:7");  // without ON= the watch ends
  EXPECT_EQ(gPictureWatchNumbers.count(7), 0u);

  gDebugText.clear();
  // The published location is what puts the 4 found in the log below.
  PublishEventLocation(EventLocation{-1, 2, 4});
  Run(106, "hello\nthere");
  // Each newline becomes CRLF, so "hello\nthere" turns into 5 + 2 + 5 characters, followed by a
  // space before the location part: 13 characters in all.
  EXPECT_EQ(gDebugText.substr(0, 13), "hello\r\nthere ");
  EXPECT_NE(gDebugText.find("4"), std::string::npos);
  EXPECT_EQ(gDebugText.substr(gDebugText.size() - 2), "\r\n");

  // A message box is shown whether the window is open or not.
  gDebugWindowOpen = 0;
  gDebugText.clear();
  Run(106, "MessageBox:Stop here");
  const auto boxes = boxes_.Take();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Stop here");
  EXPECT_EQ(boxes[0].caption, "Message");
  EXPECT_TRUE(gDebugText.empty());  // nothing logged with the window closed

  gDebugWindowOpen = 1;
  gDebugText = "old";
  // Code 107 empties the log, here the preset "old", and lets the event continue.
  EXPECT_EQ(Run(107, ""), CommandResult::Continue);
  EXPECT_TRUE(gDebugText.empty());
}

}  // namespace
