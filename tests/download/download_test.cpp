// The internet download against a loopback server: files and texts of known
// and unknown length, failures and their reports, POST bodies, the proxy,
// aborts, and the download command's preparation and refusals.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "app/program_globals.h"
#include "download/download_state.h"
#include "interpreter/commands/command_families.h"
#include "state/game_interpreter.h"
#include "state/system_variables.h"
#include "state/variables_fixture.h"
#include "support/command_builder.h"
#include "support/loopback_http_server.h"

namespace {

// String-variable IDs that receive downloaded text; tests read them back with GetStringVariable.
constexpr int32_t kStr0 = 3000000;
constexpr int32_t kStr1 = 3000001;

// Builds on VariablesTest for the game folder and the variables. Each test starts from a reset
// download state with no pause and no test play, so a refused parent-folder target stays
// unreported.
class DownloadTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    ResetDownloadState();
    gDownload.pausePercent = 0;
    gProxy = "NO";  // never the environment's proxy in a test
    gProxyPort.clear();
    gTestPlay = 0;
  }
  // Resets the download state again, so a download started in one test cannot carry over into the
  // next.
  void TearDown() override {
    ResetDownloadState();
    gProxy.clear();
    gTestPlay = 0;
    VariablesTest::TearDown();
  }

  // Polls as the frame update does until the download is idle (bounded).
  void Finish() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (gDownload.busy && std::chrono::steady_clock::now() < deadline) {
      PollDownload();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    // A failing ASSERT here only returns from Finish; the calling test keeps running.
    ASSERT_FALSE(gDownload.busy) << "the download did not end";
    // This extra poll after the worker goes idle is where the main thread takes over the result,
    // for example expanding the text into the string variable.
    PollDownload();
  }
  // The map ID is fixed at 7. When waitToken is given, it receives the token that
  // DownloadHoldsWait checks. A refused target still returns true, as the refusal test shows.
  bool Start(const std::string& url, const std::string& target, int32_t resultVariable = 0, uint8_t noFile = 0,
             int32_t* waitToken = nullptr) {
    DownloadRequest request;
    request.url = url;
    request.target = target;
    request.resultVariable = resultVariable;
    request.noFile = noFile;
    request.mapId = 7;
    return StartDownload(request, waitToken);
  }
  std::string FileText(const std::string& relative) {
    auto bytes = folder_.Read(relative);
    return {bytes.begin(), bytes.end()};
  }
  // System variables 43 + n hold the progress values: Progress(0) is bytes received, Progress(1)
  // is the announced total (-1 when unknown or failed), and Progress(5), variable 48, is the
  // status (1 done, -1 failed). Variable 51 holds the HTTP status code.
  int32_t Progress(int32_t n) { return GetSystemVariable(gGameVariables, 43 + n); }
  // Scans only the top level of the game folder, which is where temporary files named after the
  // target plus "_tmp" are created (for example "a.txt_tmp").
  bool NoTempFiles() {
    for (const auto& entry : std::filesystem::directory_iterator(folder_.path())) {
      if (entry.path().filename().string().find("_tmp") != std::string::npos) return false;
    }
    return true;
  }

  // Serves canned responses on loopback and records every request it receives, for the tests to
  // inspect.
  LoopbackHttpServer server_;
};

// The file keeps the raw text "map \\v[3]", 9 bytes, so both the received count and the total read
// 9. The string variable expands \v[3] using 7, the value at takeover, not the 5 set when the
// download started.
TEST_F(DownloadTest, FileAndTextArriveWithTheirProgress) {
  server_.Serve("/data.txt", LoopbackHttpServer::Ok("map \\v[3]"));
  SetVariable(2000003, 5);
  ASSERT_TRUE(Start(server_.Url("/data.txt?x=1"), "Data/net/a.txt", kStr0));
  // The text is expanded when the main thread takes it over, with the
  // variables as they stand then.
  SetVariable(2000003, 7);
  Finish();
  EXPECT_EQ(FileText("Data/net/a.txt"), "map \\v[3]");
  EXPECT_EQ(GetStringVariable(kStr0), "map 7");
  EXPECT_EQ(Progress(0), 9);
  EXPECT_EQ(Progress(1), 9);
  EXPECT_EQ(Progress(5), 1);
  EXPECT_EQ(GetSystemVariable(gGameVariables, 51), 200);
  EXPECT_TRUE(NoTempFiles());
  EXPECT_TRUE(TakeReports().empty());
  // The query stays in the request.
  ASSERT_EQ(server_.Requests().size(), 1u);
  EXPECT_EQ(server_.Requests()[0].requestLine, "GET /data.txt?x=1 HTTP/1.1");
}

// A target ending in '/' takes its file name from the URL, and a URL ending in '/' gives
// "index.htm". An empty target puts the file in the game folder's root.
TEST_F(DownloadTest, FolderTargetsTakeTheUrlsFileName) {
  server_.Serve("/dir/", LoopbackHttpServer::Ok("index"));
  server_.Serve("/b.bin", LoopbackHttpServer::Ok(std::string("a\0b", 3)));
  ASSERT_TRUE(Start(server_.Url("/dir/"), "Data/net/"));
  Finish();
  EXPECT_EQ(FileText("Data/net/index.htm"), "index");
  // A zero byte cuts the text, not the file.
  ASSERT_TRUE(Start(server_.Url("/b.bin"), "", kStr0));
  Finish();
  EXPECT_EQ(FileText("b.bin"), std::string("a\0b", 3));
  EXPECT_EQ(GetStringVariable(kStr0), "a");
}

// noFile = 1 delivers the text only, but the target's folders are still created.
TEST_F(DownloadTest, NoFileModeWritesNothingButMakesTheFolders) {
  server_.Serve("/t.txt", LoopbackHttpServer::Ok("text"));
  ASSERT_TRUE(Start(server_.Url("/t.txt"), "Data/only/x.txt", kStr0, 1));
  Finish();
  EXPECT_EQ(GetStringVariable(kStr0), "text");
  EXPECT_FALSE(folder_.Exists("Data/only/x.txt"));
  EXPECT_TRUE(std::filesystem::is_directory(folder_.path() / "Data/only"));
  EXPECT_TRUE(NoTempFiles());
}

// How each kind of response ends: status, the counts, the report.
TEST_F(DownloadTest, ResponsesEndAsTheyShould) {
  const struct {
    const char* name;
    LoopbackResponse response;
    int32_t receiveLimit;
    int32_t status;
    int32_t total;
    std::string file;  // "" = no file
    size_t reports;
  } cases[] = {
      {"unknown length",
       {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", "streamed", false},
       kDownloadReceiveLimit,
       1,
       -1,
       "streamed",
       0},
      {"malformed length refused",
       {"HTTP/1.1 200 OK\r\nContent-Length: -5\r\nConnection: close\r\n\r\n", "xy", false},
       kDownloadReceiveLimit,
       -1,
       -1,
       "",
       0},
      {"404",
       {"HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\n\r\n", "no", false},
       kDownloadReceiveLimit,
       -1,
       -1,
       "",
       0},
      {"longer than announced",
       {"HTTP/1.1 200 OK\r\nContent-Length: 3\r\nConnection: close\r\n\r\n", "abcdef", false},
       kDownloadReceiveLimit,
       1,
       3,
       "abc",
       0},
      {"shorter than announced",
       {"HTTP/1.1 200 OK\r\nContent-Length: 10\r\nConnection: close\r\n\r\n", "abc", false},
       kDownloadReceiveLimit,
       -1,
       -1,
       "",
       1},
      {"over the receive limit", LoopbackHttpServer::Ok("0123456789"), 4, -1, -1, "", 1},
      {"over the limit, unknown length",
       {"HTTP/1.1 200 OK\r\nConnection: close\r\n\r\n", "0123456789", false},
       4,
       -1,
       -1,
       "",
       1},
  };
  // Each case gets its own path and output file, so a file left by an earlier case cannot satisfy
  // a later case's expectation.
  int32_t i = 0;
  for (const auto& c : cases) {
    const std::string path = "/f" + std::to_string(++i) + ".txt";
    server_.Serve(path, c.response);
    // The limit is set for every case, so a small limit from one case never carries into the next.
    gDownload.receiveLimit = c.receiveLimit;
    ASSERT_TRUE(Start(server_.Url(path), "out" + std::to_string(i) + ".txt")) << c.name;
    Finish();
    EXPECT_EQ(Progress(5), c.status) << c.name;
    EXPECT_EQ(Progress(1), c.total) << c.name;
    const std::string out = "out" + std::to_string(i) + ".txt";
    EXPECT_EQ(folder_.Exists(out) ? FileText(out) : "", c.file) << c.name;
    // A body shorter than announced, or over the receive limit, is reported. A 404 and a malformed
    // length fail without a report, and a body longer than announced is cut to the announced 3
    // bytes and counts as a success.
    EXPECT_EQ(TakeReports().size(), c.reports) << c.name;
    EXPECT_TRUE(NoTempFiles()) << c.name;
  }
  // The status of the 404 stays readable.
  EXPECT_NE(GetSystemVariable(gGameVariables, 51), 0);
}

// A content string in the form "<<CONTENT>>type<<CONTENT_END>>body" sets the Content-Type and
// sends only the body, dropping anything before the first marker. Without markers the type is
// form-urlencoded, and a NUL cuts the body.
TEST_F(DownloadTest, PostBodiesAndTheirContentTypes) {
  server_.Serve("/post.php", LoopbackHttpServer::Ok("ok"));
  const struct {
    std::string content;
    std::string type;
    std::string body;
  } cases[] = {
      {"<<CONTENT>>text/plain<<CONTENT_END>>a=1", "text/plain", "a=1"},
      {"dropped<<CONTENT>>application/json<<CONTENT_END>>{}", "application/json", "{}"},
      {"a=1&b=2", "application/x-www-form-urlencoded", "a=1&b=2"},
      {std::string("cut\0here", 8), "application/x-www-form-urlencoded", "cut"},
  };
  for (const auto& c : cases) {
    DownloadRequest request;
    request.url = server_.Url("/post.php");
    request.target = "post.txt";
    request.usePost = 1;
    request.postContent = c.content;
    ASSERT_TRUE(StartDownload(request, nullptr));
    Finish();
    const LoopbackRequest seen = server_.Requests().back();
    EXPECT_EQ(seen.requestLine, "POST /post.php HTTP/1.1");
    EXPECT_NE(seen.headers.find("Content-Type: " + c.type + "\r\n"), std::string::npos) << seen.headers;
    EXPECT_EQ(seen.body, c.body);
  }
  // Every request carries a fixed User-Agent header.
  EXPECT_NE(server_.Requests().back().headers.find("User-Agent: VARN RPG EDITOR"), std::string::npos);
}

// With a proxy named, the connection goes to the proxy, and the request line carries the absolute
// URL. The ".invalid" host is therefore never contacted directly.
TEST_F(DownloadTest, ANamedProxyCarriesTheRequest) {
  server_.Serve("/via.txt", LoopbackHttpServer::Ok("proxied"));
  gProxy = "127.0.0.1";
  gProxyPort = std::to_string(server_.port());
  ASSERT_TRUE(Start("http://download.invalid/via.txt", "via.txt"));
  Finish();
  EXPECT_EQ(FileText("via.txt"), "proxied");
  EXPECT_EQ(server_.Requests().back().requestLine, "GET http://download.invalid/via.txt HTTP/1.1");
}

TEST_F(DownloadTest, AnAbortThroughTheSystemVariableStopsTheWorkerAndCleansUp) {
  // The true flag keeps the connection open after the first bytes, so the download is still
  // running when the abort arrives.
  server_.Serve("/slow.bin", {"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", "first bytes", true});
  int32_t token = 0;
  ASSERT_TRUE(Start(server_.Url("/slow.bin"), "slow.bin", 0, 0, &token));
  EXPECT_TRUE(DownloadHoldsWait(token));
  // Wait until the worker has some bytes (bounded).
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (gDownload.receivedBytes.load() == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_FALSE(NoTempFiles());
  // Writing -1 to the status variable aborts at once: the worker is joined, the temporary file is
  // removed, no target file is left and the wait is released. Progress(0) changes to -1 only after
  // the next poll.
  SetSystemVariable(gGameVariables, 48, -1);
  EXPECT_FALSE(gDownload.thread.joinable());
  EXPECT_FALSE(gDownload.busy);
  EXPECT_FALSE(DownloadHoldsWait(token));
  EXPECT_EQ(Progress(5), -1);
  EXPECT_TRUE(NoTempFiles());
  EXPECT_FALSE(folder_.Exists("slow.bin"));
  PollDownload();
  EXPECT_EQ(Progress(0), -1);
  EXPECT_TRUE(TakeReports().empty());
}

// A refusal still returns true, but the download ends idle with status -1 and the wait released. A
// parent-folder target is reported only during test play. Drive paths, a folder linked outside the
// game folder, and URL file names that are empty, contain a backslash or contain a control
// character are always reported.
TEST_F(DownloadTest, RefusedRequestsEndIdleAndReleaseTheirWaiters) {
  const struct {
    const char* name;
    std::string url;
    std::string target;
    int32_t testPlay;
    size_t reports;
  } cases[] = {
      {"parent folder, played", "http://localhost:1/a.txt", "..\\a.txt", 0, 0},
      {"parent folder, test play", "http://localhost:1/a.txt", "..\\a.txt", 1, 1},
      {"drive", "http://localhost:1/a.txt", "C:\\a.txt", 1, 1},
      {"link outside", "http://localhost:1/a.txt", "out/a.txt", 0, 1},
      {"no file name", "http://localhost:1/a/..", "a.txt", 0, 1},
      {"backslash in the name", "http://localhost:1/a\\b", "a.txt", 0, 1},
      {"control character in the name", "http://localhost:1/a\x01", "a.txt", 0, 1},
  };
  TempFolder outside;
  // The folder "out" is a link to a second temporary folder, so "out/a.txt" would write outside
  // the game folder.
  std::filesystem::create_directory_symlink(outside.path(), folder_.path() / "out");
  for (const auto& c : cases) {
    gTestPlay = c.testPlay;
    int32_t token = 0;
    EXPECT_TRUE(Start(c.url, c.target, 0, 0, &token)) << c.name;
    EXPECT_FALSE(gDownload.busy) << c.name;
    EXPECT_FALSE(DownloadHoldsWait(token)) << c.name;
    PollDownload();
    EXPECT_EQ(Progress(5), -1) << c.name;
    EXPECT_EQ(TakeReports().size(), c.reports) << c.name;
  }
  EXPECT_FALSE(outside.Exists("a.txt"));
}

// A link planted under the temporary file's name is never followed: the
// download goes to a temporary file of its own, and the file the link
// points to keeps its bytes, whether the download succeeds or fails.
TEST_F(DownloadTest, ALinkUnderTheTemporaryNameIsNotFollowed) {
  TempFolder outside;
  outside.Write("precious.txt", std::string("precious"));
  std::filesystem::create_symlink(outside.path() / "precious.txt", folder_.path() / "a.txt_tmp");
  server_.Serve("/a.txt", LoopbackHttpServer::Ok("downloaded"));
  ASSERT_TRUE(Start(server_.Url("/a.txt"), "Data/net/a.txt"));
  Finish();
  EXPECT_EQ(FileText("Data/net/a.txt"), "downloaded");
  const auto precious = outside.Read("precious.txt");
  EXPECT_EQ(std::string(precious.begin(), precious.end()), "precious");
  // The planted link is left in place, and the download uses neither its name nor "a.txt_tmp1".
  EXPECT_TRUE(std::filesystem::is_symlink(folder_.path() / "a.txt_tmp"));
  EXPECT_FALSE(folder_.Exists("a.txt_tmp1"));

  server_.Serve("/a.txt", LoopbackResponse{"HTTP/1.1 404 Not Found\r\nContent-Length: 2\r\n\r\n", "no", false});
  ASSERT_TRUE(Start(server_.Url("/a.txt"), "Data/net/b.txt"));
  Finish();
  const auto after = outside.Read("precious.txt");
  EXPECT_EQ(std::string(after.begin(), after.end()), "precious");
  EXPECT_FALSE(folder_.Exists("Data/net/b.txt"));
  EXPECT_FALSE(folder_.Exists("a.txt_tmp1"));
  // Clears the 404's report so it stays within this test.
  TakeReports();
}

// The command ------------------------------------------------------------

class DownloadCommandTest : public DownloadTest {
 protected:
  // Runs command 260 with the given numbers and strings on map 3. The command always returns Done;
  // a pending wait is kept in downloadWait instead.
  void Run(std::vector<int32_t> args, std::vector<std::string> strings) {
    command_ = MakeCommand(260, std::move(args), std::move(strings));
    in_.currentCommand = &command_;
    in_.mapId = 3;
    EXPECT_EQ(RunDownloadCommand(in_), CommandResult::Done);
  }
  EventCommand command_;
  Game_Interpreter in_;
};

// A second command while the first download runs gets no wait token and produces one report; the
// report's second field is the refused URL. AbortDownload then releases the first command's wait.
TEST_F(DownloadCommandTest, WaitsForItsDownloadAndRefusesASecond) {
  server_.Serve("/slow.bin", {"HTTP/1.1 200 OK\r\nContent-Length: 100000\r\n\r\n", "x", true});
  server_.Serve("/second.txt", LoopbackHttpServer::Ok("second"));
  Run({2, 0, 0}, {server_.Url("/slow.bin"), "slow.bin"});
  EXPECT_NE(in_.downloadWait, 0);
  Game_Interpreter other;
  command_ = MakeCommand(260, {2, 0, 0}, {server_.Url("/second.txt"), "second.txt"});
  other.currentCommand = &command_;
  RunDownloadCommand(other);
  EXPECT_EQ(other.downloadWait, 0);
  const auto reports = TakeReports();
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_EQ(reports[0][1], server_.Url("/second.txt"));
  EXPECT_TRUE(DownloadHoldsWait(in_.downloadWait));
  AbortDownload();
  EXPECT_FALSE(DownloadHoldsWait(in_.downloadWait));
}

TEST_F(DownloadCommandTest, PreparesAddressTargetAndResult) {
  // Serves both forms of the query, so the request line alone shows which encoding was sent: the
  // space became '+' and '=' was kept.
  server_.Serve("/q.txt?a%3Db+c", LoopbackHttpServer::Ok("not asked"));
  server_.Serve("/q.txt?a=b+c", LoopbackHttpServer::Ok("encoded"));
  gGameBasicData.utf8 = 1;
  SetVariable(2000003, 3);
  // Query encoded, text to the string variable, the file to the expanded target.
  Run({0, kStr1, 0x4 | 0x2 | 0x100}, {server_.Url("/q.txt?a=b c"), "Data/\\v[3].txt"});
  Finish();
  EXPECT_EQ(server_.Requests().back().requestLine, "GET /q.txt?a=b+c HTTP/1.1");
  EXPECT_EQ(GetStringVariable(kStr1), "encoded");
  // \v[3] in the target expands with variable 3's value, 3, giving "Data/3.txt".
  EXPECT_EQ(FileText("Data/3.txt"), "encoded");
  // Result -4 does nothing, not even the target check.
  Run({0, -4, 0}, {server_.Url("/q.txt"), "..\\x.txt"});
  EXPECT_FALSE(gDownload.busy);
  EXPECT_TRUE(TakeReports().empty());
  // An unsafe target is reported by the command.
  Run({0, 0, 0}, {server_.Url("/q.txt"), "/abs.txt"});
  EXPECT_FALSE(gDownload.busy);
  EXPECT_EQ(TakeReports().size(), 1u);
}

}  // namespace
