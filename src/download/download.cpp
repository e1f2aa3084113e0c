// The internet download on the main thread: the request checked and the
// worker started, the per-frame poll that takes the worker's result over,
// failures reported, aborts, and the tokens of the events that wait.
#include <optional>
#include <string>
#include <system_error>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "data/error_report.h"
#include "data/files/event_paths.h"
#include "data/files/game_paths.h"
#include "data/files/path_utils.h"
#include "data/text/char_codes.h"
#include "download/download_state.h"
#include "platform/net/internet.h"
#include "platform/platform.h"
#include "presentation/text_escapes.h"
#include "state/game_system.h"
#include "state/game_variables.h"
#include "state/run_state.h"
#include "state/shell_values.h"

DownloadState::~DownloadState() {
  if (thread.joinable()) {
    abortRequested.store(true);
    thread.join();
  }
}

DownloadState gDownload;
std::array<int32_t, 6> gDownloadProgress{0, 0, 0, 0, 0, -1};

namespace {

// Tokens handed to waiting events; never 0.
int32_t gNextWaitToken = 0;

// The longest file name taken from a URL.
constexpr size_t kMaxFileNameBytes = 240;

bool StartsWith(const std::string& text, const char* prefix) { return text.rfind(prefix, 0) == 0; }

void ReleaseWaits() { gDownload.waitToken = 0; }

// Back to idle after a failure: the counts read -1 and the waiting events go on.
void FailDownload(const std::string& line1, const std::string& line2, const std::string& line3) {
  if (!line1.empty() || !line2.empty() || !line3.empty()) ReportError(1, line1, line2, line3);
  gDownload.totalBytes.store(-1);
  gDownload.receivedBytes.store(-1);
  gDownload.status.store(-1);
  gDownload.busy = 0;
  ReleaseWaits();
}

// The file-name part of a query-less URL: after its last "/" (one in the
// first place does not count); "index.htm" for a URL ending with "/".
std::string FileNameOf(const std::string& url) {
  const size_t slash = url.find_last_of('/');
  if (slash == std::string::npos || slash == 0) return url;
  if (slash + 1 == url.size()) return "index.htm";
  return url.substr(slash + 1);
}

// A name from a URL becomes a file in the game folder: no separators, no
// parent steps, no control characters, bounded length.
bool IsUsableFileName(const std::string& name) {
  if (name.empty() || name.size() > kMaxFileNameBytes || name == "." || name.find("..") != std::string::npos) {
    return false;
  }
  for (unsigned char c : name) {
    if (c < 0x20 || c == 0x7F || c == '\\' || c == '/' || c == ':') return false;
  }
  return true;
}

std::string CollapseSlashes(std::string path) {
  for (size_t at; (at = path.find("//")) != std::string::npos;) path.erase(at, 1);
  return path;
}

bool EndsWithSeparator(const std::string& path) { return !path.empty() && (path.back() == '/' || path.back() == '\\'); }

// The waits between downloads that follow each other closely (not for the
// local machine).
void SpreadStarts() {
  const int32_t now = gGameSystem.playTimeSeconds;
  auto& h = gDownload.startHistory;
  for (size_t i = h.size() - 1; i > 0; --i) h[i] = h[i - 1];
  h[0] = now;
  if (h[1] >= now - 30) PlatformWait(200);
  if (h[2] >= now - 30) PlatformWait(200);
  if (h[4] >= now - 30) PlatformWait(1000);
  if (h[5] >= now - 30) PlatformWait(1000);
}

void JoinWorker() {
  if (gDownload.thread.joinable()) gDownload.thread.join();
}

}  // namespace

bool StartDownload(const DownloadRequest& request, int32_t* waitToken) {
  DownloadState& d = gDownload;
  if (d.busy) return false;
  // An aborted or finished worker is gone before a new one starts.
  JoinWorker();
  d.busy = 1;
  if (waitToken != nullptr) {
    gNextWaitToken = gNextWaitToken == INT32_MAX ? 1 : gNextWaitToken + 1;
    d.waitToken = gNextWaitToken;
    *waitToken = d.waitToken;
  }
  d.noFile = request.noFile;
  d.url = request.url;
  d.usePost = request.usePost;
  d.postContent = request.postContent;
  d.convertFromCodePage = request.convertFromCodePage;
  d.eventContext = {request.mapEvent, request.commonEvent, request.mapId};
  d.tempPath.clear();
  d.isLocalhost = StartsWith(d.url, "http://localhost:") || StartsWith(d.url, "https://localhost:") ||
                  StartsWith(d.url, "http://localhost/") || StartsWith(d.url, "https://localhost/");
  const std::string plainUrl = d.url.substr(0, d.url.find('?'));

  const std::string& target = request.target;
  if (target.find(':') != std::string::npos || target.find("..") != std::string::npos) {
    if (gTestPlay) {
      FailDownload(GetMessageText("[ダウンロード] ﾃｽﾄ専用ｴﾗｰ:絶対ｱﾄﾞﾚｽ指定か上位ﾌｫﾙﾀﾞ指定(..)が行われています。"),
                   GetMessageText("エラー：ゲームフォルダ外部にはファイル出力/読込はできません([./]も使えません)"),
                   ErrorLocationText());
    } else {
      FailDownload("", "", "");
    }
    return true;
  }
  const std::string fileName = FileNameOf(plainUrl);
  if (!IsUsableFileName(fileName)) {
    FailDownload(GetMessageText("URLにファイル名が指定されていません"), FormatText("URL : %s", {d.url}), "");
    return true;
  }
  d.fileName = fileName;

  // The target stays inside the game folder (links included); its folders
  // are made, then its real letter case is taken.
  if (!ResolveEventPath(target, true)) {
    FailDownload("", "", "");
    return true;
  }
  if (target.size() > 1) CreateDirectoryPath(target, gGameFolder);
  std::optional<std::string> full = ResolveEventPath(target, true);
  if (!full) {
    FailDownload("", "", "");
    return true;
  }
  d.targetFullPath = CollapseSlashes(*full);
  if (EndsWithSeparator(target) || target.empty()) {
    if (!EndsWithSeparator(d.targetFullPath)) d.targetFullPath += '/';
  }

  d.resultVariable = request.resultVariable;
  d.startMs = PlatformGetTimeMs();
  d.bytesPerSecond.store(0);
  if (!d.isLocalhost) SpreadStarts();
  d.tempPath = gGameFolder + d.fileName + "_tmp";
  d.messageLines = {};
  d.resultText.clear();
  d.status.store(0);
  d.abortRequested.store(false);
  d.workerDone.store(false);

  DownloadJob job;
  job.url = d.url;
  job.fileName = d.fileName;
  job.tempPath = d.tempPath;
  job.destination = EndsWithSeparator(d.targetFullPath) ? d.targetFullPath + d.fileName : d.targetFullPath;
  job.postContent = d.postContent;
  job.usePost = d.usePost;
  job.noFile = d.noFile;
  job.isLocalhost = d.isLocalhost;
  job.wantText = d.resultVariable > 0 ? 1 : 0;
  job.proxy = gProxy;
  job.proxyPort = gProxyPort;
  job.playSeconds = gGameSystem.playTimeSeconds;
  job.startHistory = d.startHistory;
  PlatformInternetInit();
  try {
    d.thread = std::thread(DownloadWorker, std::ref(d), std::move(job));
  } catch (const std::system_error&) {
    FailDownload(FormatText(GetMessageText("ファイル %s のダウンロードに失敗しました"), {d.fileName}), d.url, "");
  }
  return true;
}

bool DownloadHoldsWait(int32_t token) { return token != 0 && token == gDownload.waitToken; }

void PollDownload() {
  DownloadState& d = gDownload;
  const int32_t total = d.totalBytes.load();
  gDownloadProgress = {d.receivedBytes.load(),    total == kDownloadUnknownTotal ? -1 : total,
                       d.bytesPerSecond.load(),   d.elapsedSeconds.load(),
                       d.remainingSeconds.load(), d.status.load()};
  gGameRunState.downloadValue = d.lastHttpStatus.load();
  if (!d.busy) return;
  if (!d.workerDone.load()) return;
  JoinWorker();
  if (d.status.load() == 1) {
    if (d.resultVariable > 0) {
      // Expanded here, on the main thread, against the variables as they
      // stand now.
      std::string text = d.resultText;
      if (d.convertFromCodePage) text = CodePageToUtf8(text, nullptr, GameLocaleName());
      TextEscapeOptions options;
      options.mapEvent = d.eventContext[0];
      options.commonEvent = d.eventContext[1];
      options.mapId = d.eventContext[2];
      SetStringVariable(d.resultVariable, nullptr, ExpandTextEscapes(options, text));
    }
    d.resultText.clear();
    d.busy = 0;
    ReleaseWaits();
  } else {
    const auto lines = d.messageLines;
    FailDownload(lines[0], lines[1], lines[2]);
  }
}

void AbortDownload() {
  DownloadState& d = gDownload;
  if (!d.thread.joinable()) return;
  const bool running = !d.workerDone.load();
  d.abortRequested.store(true);
  JoinWorker();
  if (!running) {
    // The worker had ended: its result is served as usual by the next poll.
    d.abortRequested.store(false);
    return;
  }
  d.totalBytes.store(-1);
  d.receivedBytes.store(-1);
  d.status.store(-1);
  d.busy = 0;
  ReleaseWaits();
  gDownloadProgress[5] = -1;
}

void ResetDownloadState() {
  AbortDownload();
  DownloadState& d = gDownload;
  d.busy = d.usePost = d.noFile = d.convertFromCodePage = d.isLocalhost = 0;
  d.url.clear();
  d.fileName.clear();
  d.postContent.clear();
  d.targetFullPath.clear();
  d.tempPath.clear();
  d.resultVariable = 0;
  d.startMs = 0;
  d.eventContext = {-1, -1, 0};
  d.startHistory.fill(-100);
  d.waitToken = 0;
  d.status.store(-1);
  d.receivedBytes.store(0);
  d.totalBytes.store(0);
  d.bytesPerSecond.store(0);
  d.elapsedSeconds.store(0);
  d.remainingSeconds.store(0);
  d.abortRequested.store(false);
  d.workerDone.store(false);
  d.messageLines = {};
  d.resultText.clear();
  d.receiveLimit = kDownloadReceiveLimit;
  d.pausePercent = 100;
  gDownloadProgress = {0, 0, 0, 0, 0, -1};
}
