/*
 * Tests for the headless platform backend. Message boxes are recorded, answered from a queue or by
 * a default, and echoed to standard error as one line, while a catcher keeps expected boxes off
 * the terminal. Time comes from a virtual clock that moves only by waits, readings and explicit
 * advances. EndProgram throws rather than exits, the platform lock is recursive, and the log keeps
 * a tail of UTF-8 lines.
 */
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <thread>

#include "platform/backends/backend.h"
#include "platform/platform.h"
#include "support/message_box_catcher.h"

TEST(PlatformHeadless, MessageBoxesAreRecordedAndAnsweredFromTheQueue) {
  // Capture starts before any box is shown, so every echoed line lands in the string compared
  // below.
  testing::internal::CaptureStderr();
  PlatformHeadlessQueueAnswer(PlatformMessageBoxAnswer::No);
  EXPECT_EQ(PlatformMessageBox("Line one\r\nLine two", "Caption", PlatformMessageBoxButtons::YesNo),
            PlatformMessageBoxAnswer::No);
  // The queue is empty now: the default answer.
  EXPECT_EQ(PlatformMessageBoxWide(u"x", u"y", PlatformMessageBoxButtons::YesNo), PlatformMessageBoxAnswer::Yes);
  // With no buttons given and nothing queued, the box answers Ok.
  EXPECT_EQ(PlatformMessageBox("z", "w"), PlatformMessageBoxAnswer::Ok);
  std::string err = testing::internal::GetCapturedStderr();
  // Each box becomes "varn-player: <caption>: <text>" on one line, with the CRLF turned into a
  // single space.
  EXPECT_EQ(err, "varn-player: Caption: Line one Line two\nvarn-player: y: x\nvarn-player: w: z\n");
  auto boxes = PlatformHeadlessTakeMessageBoxes();
  ASSERT_EQ(boxes.size(), 3u);
  EXPECT_EQ(boxes[0].text, "Line one\r\nLine two");
  EXPECT_EQ(boxes[0].caption, "Caption");
  // Taking the boxes empties the record, so a second take finds none.
  EXPECT_TRUE(PlatformHeadlessTakeMessageBoxes().empty());
}

// A test that expects boxes catches them: nothing reaches standard error
// and the test checks what it took. A box it did not take, or one shown
// outside a catcher, fails the test with the box's line.
TEST(PlatformHeadless, ACatcherKeepsExpectedBoxesOffTheTerminalAndFailsOnOthers) {
  testing::internal::CaptureStderr();
  {
    MessageBoxCatcher catcher;
    catcher.QueueAnswer(PlatformMessageBoxAnswer::No);
    EXPECT_EQ(PlatformMessageBox("expected", "Caption", PlatformMessageBoxButtons::YesNo),
              PlatformMessageBoxAnswer::No);
    const std::vector<HeadlessMessageBox> boxes = catcher.Take();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "expected");
    EXPECT_TRUE(catcher.Take().empty());
  }
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "");

  // The catcher is destroyed with an untaken box still in it, which raises a nonfatal failure
  // naming the box's line.
  EXPECT_NONFATAL_FAILURE(
      {
        MessageBoxCatcher catcher;
        PlatformMessageBox("never taken\r\nat all", "Caption");
      },
      "Caption: never taken at all");
  testing::internal::CaptureStderr();
  // Calling OnTestEnd by hand runs the end-of-test check inside EXPECT_NONFATAL_FAILURE, so its
  // failure is caught here. The uncaught box is still echoed to standard error.
  EXPECT_NONFATAL_FAILURE(
      {
        PlatformMessageBox("uncaught", "Caption");
        UncaughtMessageBoxCheck check;
        static_cast<testing::TestEventListener&>(check).OnTestEnd(
            *testing::UnitTest::GetInstance()->current_test_info());
      },
      "Caption: uncaught");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "varn-player: Caption: uncaught\n");
}

// The line keeps the box's words and their order; only the breaks between
// its lines (and the blanks that stood beside them) become single spaces.
TEST(PlatformMessageBoxLine, BreaksAndTheBlanksBesideThemBecomeOneSpace) {
  const struct {
    const char* caption;
    const char* text;
    const char* line;
  } cases[] = {
      {"Error!", "abort startup.\r\n\r\n /games/Hero/Data/", "Error!: abort startup. /games/Hero/Data/"},
      {"Writing Error", "Cannot write to Game.ini \r\nCheck Access",
       "Writing Error: Cannot write to Game.ini Check Access"},
      {"", "No caption\nhere", "No caption here"},
      {"Note", "\r\n  leading and trailing \r\n", "Note: leading and trailing"},
      {"Note", "inner  blanks\tstay", "Note: inner  blanks\tstay"},
      {"エラー", "一行目\r\n　二行目", "エラー: 一行目 　二行目"},  // an ideographic space is a character
  };
  // Streaming c.text names the failing case in the message.
  for (const auto& c : cases) EXPECT_EQ(PlatformMessageBoxLine(c.text, c.caption), c.line) << c.text;
}

TEST(PlatformHeadless, VirtualClockMovesByWaitsAndReadings) {
  int64_t t0 = PlatformGetTimeUs();
  PlatformWait(16);
  int64_t t1 = PlatformGetTimeUs();
  EXPECT_GE(t1 - t0, 16000);
  // Each clock reading also moves the virtual clock a little, so the gap may pass 16000 µs by a
  // tick or two.
  EXPECT_LE(t1 - t0, 16002);
  // A busy-wait on the clock ends.
  int64_t until = PlatformGetTimeUs() + 500;
  // The loop ends only because each reading advances the clock.
  while (PlatformGetTimeUs() < until) {
  }
  PlatformHeadlessAdvanceUs(2'000'000);
  // t1 is in microseconds, so dividing by 1000 puts it in the same unit as PlatformGetTimeMs. The
  // 2,000,000 µs advance is 2000 ms.
  EXPECT_GE(PlatformGetTimeMs() - static_cast<int32_t>(t1 / 1000), 2000);
}

TEST(PlatformProgramEnd, EndProgramThrowsTheExitCode) {
  try {
    EndProgram(3);
    FAIL() << "EndProgram returned";
  } catch (const ProgramEnd& end) {
    EXPECT_EQ(end.exitCode, 3);
  }
}

TEST(PlatformLock, RecursiveLockExcludesOtherThreads) {
  PlatformLockObject lock;
  PlatformInitLock(&lock);
  int counter = 0;
  auto work = [&] {
    for (int i = 0; i < 10000; ++i) {
      PlatformLock(&lock);
      // The second lock by the same thread must not block.
      PlatformLock(&lock);  // recursive
      ++counter;
      PlatformUnlock(&lock);
      PlatformUnlock(&lock);
    }
  };
  std::thread a(work), b(work);
  a.join();
  b.join();
  // 2 threads × 10000 increments; any lost update would leave fewer.
  EXPECT_EQ(counter, 20000);
}

TEST(PlatformLog, KeepsATailOfLines) {
  PlatformClearLogTail();
  PlatformWriteLog("one\n");
  PlatformWriteLogWide(u"\u6210\u529f\n");
  auto tail = PlatformLogTail();
  ASSERT_EQ(tail.size(), 2u);
  // The wide line is kept in the tail as its UTF-8 encoding, after the "one" line.
  EXPECT_EQ(tail[1], "\xE6\x88\x90\xE5\x8A\x9F\n");
}
