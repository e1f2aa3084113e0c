// Where an event error happened: the location line and the chain of calling
// events, in both languages' English form.
#include "state/event_location.h"

#include <gtest/gtest.h>

#include <string>

#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "state/game_interpreter.h"
#include "state/run_state.h"

namespace {

class ErrorLocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    language_ = gMessageLanguage.load();
    gMessageLanguage = 1;
    // Map event 12 calls common event 5 at its line 3; that calls common
    // event 7 at its line 1. A caller stands one line past its call.
    outer_.mapEvent = 12;
    outer_.line = 4;
    middle_ = outer_.PushChild(true);
    middle_->mapEvent = 12;
    middle_->commonEvent = 5;
    middle_->line = 2;
    inner_ = middle_->PushChild(true);
    inner_->mapEvent = 12;
    inner_->commonEvent = 7;
    inner_->line = 6;
  }
  void TearDown() override {
    gGameRunState.currentInterpreter = nullptr;
    PublishEventLocation({});
    gMessageLanguage = language_;
  }
  int32_t language_ = 0;
  Game_Interpreter outer_;
  Game_Interpreter* middle_ = nullptr;
  Game_Interpreter* inner_ = nullptr;
};

TEST_F(ErrorLocationTest, ChainListsTheSameThreeEventsOutwardAndInward) {
  EXPECT_EQ(InterpreterChainText(inner_, 1), "Ev12 Common7 line6 <- \r\nEv12 Common5 line1 <- \r\nEv12  line3");
  const std::string inward = "Ev12  line3 -> \r\nEv12 Common5 line1 -> \r\nEv12 Common7 line6";
  for (const Game_Interpreter* from : {&outer_, middle_, inner_}) {
    EXPECT_EQ(InterpreterChainText(from, 0), inward);
  }
  EXPECT_EQ(InterpreterChainText(nullptr, 1), "");
}

TEST_F(ErrorLocationTest, LocationNamesTheRunningEventAndItsCallers) {
  gGameRunState.currentInterpreter = inner_;
  EXPECT_EQ(RunningEventLocationText(),
            "Process mark:[MapEv 12 CommonEv 7 Line 6]        <=[ Ev12 Common5 line1 <- Ev12  line3 ]");
  // An event that no other event called has no chain part.
  gGameRunState.currentInterpreter = &outer_;
  EXPECT_EQ(RunningEventLocationText(), "Process mark:[MapEv 12 Line 4] ");
}

TEST_F(ErrorLocationTest, WithoutAnInterpreterThePublishedLocationIsUsed) {
  PublishEventLocation({-1, 9, 2});
  EXPECT_EQ(RunningEventLocationText(), "Process mark:[CommonEv 9 Line 2] ");
  gMessageLanguage = 0;
  PublishEventLocation({3, -1, 0});
  EXPECT_EQ(RunningEventLocationText(), "処理地点:【マップEv 3 行 0 】");
}

TEST(Utf8CutPointTest, NeverSplitsACharacter) {
  const std::string text =
      "ab\xE3\x81\x82"
      "cd";  // a, b, a three-byte character, c, d
  struct Case {
    size_t at;
    size_t cut;
  };
  for (const Case& c : {Case{0, 0}, Case{2, 2}, Case{3, 2}, Case{4, 2}, Case{5, 5}, Case{7, 7}, Case{99, 7}}) {
    EXPECT_EQ(Utf8CutPoint(text, c.at), c.cut) << "at " << c.at;
  }
  // Bytes that are no UTF-8 are cut where asked.
  EXPECT_EQ(Utf8CutPoint("\x80\x80\x80\x80\x80", 4), 4u);
}

}  // namespace
