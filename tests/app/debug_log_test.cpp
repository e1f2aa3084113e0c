// The debug log: the debug text written as a text file, opened, and the
// save reported; a failed write reports no success.
#include "app/debug_log.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "app/program_globals.h"
#include "data/error_report.h"
#include "platform/platform.h"
#include "state/variables_fixture.h"
#include "support/child_process.h"
#include "support/message_box_catcher.h"

namespace {

class DebugLogTest : public VariablesTest {
 protected:
  void TearDown() override {
    gDebugText.clear();
    VariablesTest::TearDown();
  }
  static bool OpenWasAsked() {
    const auto tail = PlatformLogTail();
    return std::any_of(tail.begin(), tail.end(), [](const std::string& line) {
      return line.find("open with the associated program") != std::string::npos &&
             line.find("DebugLog.txt") != std::string::npos;
    });
  }
};

TEST_F(DebugLogTest, TheDebugTextIsSavedOpenedAndReported) {
  PlatformClearLogTail();
  gDebugText = "first\r\nsecond \x01\x02\x01 end\r\n";
  ASSERT_TRUE(SaveDebugLog());
  const auto bytes = folder_.Read("DebugLog.txt");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "first\r\nsecond \\ end\r\n");
  EXPECT_TRUE(OpenWasAsked());
  const auto reports = TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  // Saving again overwrites the file.
  gDebugText = "again";
  ASSERT_TRUE(SaveDebugLog());
  const auto again = folder_.Read("DebugLog.txt");
  EXPECT_EQ(std::string(again.begin(), again.end()), "again");
}

TEST_F(DebugLogTest, AFailedWriteIsNotReportedAsSaved) {
  PlatformClearLogTail();
  std::filesystem::create_directory(folder_.path() / "DebugLog.txt");
  gDebugText = "text";
  MessageBoxCatcher boxes;
  EXPECT_FALSE(SaveDebugLog());
  EXPECT_FALSE(OpenWasAsked());
  EXPECT_TRUE(TakeReports().empty());
  // The failure is told in a box of its own, naming the file.
  const std::vector<HeadlessMessageBox> shown = boxes.Take();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_NE(shown[0].text.find("DebugLog.txt"), std::string::npos) << shown[0].text;
}

// A write that stops part way (the file size limit stands for a full disk)
// leaves the previous log as it was and no partial file beside it.
TEST_F(DebugLogTest, AWriteThatStopsPartWayKeepsThePreviousLog) {
  folder_.Write("DebugLog.txt", std::string_view("the previous log"));
  gDebugText = std::string(4096, 'x');
  const ChildRun run = RunInChild([](std::string& report) {
    PlatformClearLogTail();
    ::signal(SIGXFSZ, SIG_IGN);
    const rlimit limit{1024, 1024};
    ::setrlimit(RLIMIT_FSIZE, &limit);
    report = SaveDebugLog() ? "saved" : "failed";
    report += OpenWasAsked() ? " opened" : "";
    return 0;
  });
  ASSERT_TRUE(run.exited) << run.errors;
  EXPECT_EQ(run.report, "failed");
  const auto bytes = folder_.Read("DebugLog.txt");
  EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "the previous log");
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder_.path()))
    names.push_back(entry.path().filename().string());
  EXPECT_EQ(
      std::count_if(names.begin(), names.end(), [](const std::string& name) { return name.rfind("DebugLog", 0) == 0; }),
      1)
      << ::testing::PrintToString(names);
}

}  // namespace
