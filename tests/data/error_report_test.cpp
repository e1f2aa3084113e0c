#include "data/error_report.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/error_log.h"
#include "data/files/game_paths.h"
#include "state/run_state.h"
#include "support/temp_folder.h"

namespace {

class ErrorReporterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetGameFolder(folder.Utf8());
    gGameRunState.mainState = 1;
    gGameRunState.reloadPending = 0;
  }
  void TearDown() override {
    gGameRunState.mainState = 0;
    gGameRunState.reloadPending = 0;
    SetGameFolder("");
  }
  std::string Log() const {
    if (!folder.Exists("Game_ErrorLog.txt")) return "<none>";
    auto bytes = folder.Read("Game_ErrorLog.txt");
    return {bytes.begin(), bytes.end()};
  }
  TempFolder folder;
};

TEST_F(ErrorReporterTest, AppendsThreeLinesAndTheSeparator) {
  const std::string game = folder.Utf8();
  ReportError(1, "Cannot find " + game + "Picture/a.png", game + "Line 3", "detail " + game + "x");
  ReportError(1, "", "", "");
  EXPECT_EQ(Log(), "Picture/a.png\r\r\nLine 3\r\r\ndetail " + game +
                       "x\r\r\n--------------------\r\r\n"
                       "\r\r\n\r\r\n\r\r\n--------------------\r\r\n");
}

TEST_F(ErrorReporterTest, SilentWhileReloadingOrNotRunning) {
  gGameRunState.reloadPending = 1;
  ReportError(1, "a", "b", "c");
  gGameRunState.reloadPending = 0;
  for (int32_t word : {0, -1}) {
    gGameRunState.mainState = word;
    EXPECT_TRUE(ErrorReporterIsSilent());
    ReportError(1, "a", "b", "c");
  }
  EXPECT_EQ(Log(), "<none>");
}

// A sink that takes every report and counts what it is asked to do.
class CountingSink final : public ErrorSink {
 public:
  CountingSink() : replaced_(InstallErrorSink(this)) {}
  ~CountingSink() override { InstallErrorSink(replaced_); }
  CountingSink(const CountingSink&) = delete;
  CountingSink& operator=(const CountingSink&) = delete;

  bool TakesReports() override { return takes; }
  void FlushPendingSaves() override { ++flushes; }
  std::string EventLocation() override { return {}; }
  void Show(const std::string&, const std::string&, const std::string&) override { ++shown; }
  void DebugTextChanged() override {}

  bool takes = true;
  int flushes = 0;
  int shown = 0;

 private:
  ErrorSink* replaced_;
};

TEST_F(ErrorReporterTest, FlushesPendingSavesOnlyWhenAskedAndTakingReports) {
  CountingSink sink;
  ReportError(0, "a", "", "");
  EXPECT_EQ(sink.flushes, 0);
  ReportError(1, "a", "", "");
  EXPECT_EQ(sink.flushes, 1);
  EXPECT_EQ(sink.shown, 2);
  sink.takes = false;
  ReportError(1, "a", "", "");
  EXPECT_EQ(sink.flushes, 1);
  EXPECT_EQ(sink.shown, 2);
}

TEST_F(ErrorReporterTest, LogLinesKeepLineFeedsAsTextModeFilesDo) {
  EXPECT_TRUE(AppendErrorLog("a\nb"));
  EXPECT_EQ(Log(), "a\r\nb\r\r\n");
}

TEST_F(ErrorReporterTest, AnUnopenableLogIsLeftAsItIs) {
  // A log that cannot be opened for appending (here a folder in its place,
  // which even the super-user cannot append to) is reported, never removed.
  folder.Write("Game_ErrorLog.txt/keep", std::string_view("earlier"));
  EXPECT_FALSE(AppendErrorLog("new"));
  EXPECT_TRUE(folder.Exists("Game_ErrorLog.txt/keep"));
}

TEST_F(ErrorReporterTest, ALinkInTheLogsPlaceIsNotWrittenThrough) {
  // A game folder handed out with a link under the log's name: the log is
  // not written at all, and the file the link leads to keeps its bytes.
  TempFolder outside;
  outside.Write("precious.txt", std::string_view("precious"));
  std::filesystem::create_symlink(outside.path() / "precious.txt", folder.path() / "Game_ErrorLog.txt");
  EXPECT_FALSE(AppendErrorLog("new"));
  const std::vector<uint8_t> kept = outside.Read("precious.txt");
  EXPECT_EQ(std::string(kept.begin(), kept.end()), "precious");
}

}  // namespace
