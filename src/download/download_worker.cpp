// The download's worker thread: the exchange over the platform's internet
// functions, the received bytes kept in memory under a hard limit, the
// temporary file and its move to the destination. Leaves every failure in
// the state's message lines for the main thread to report; an abort leaves
// quietly after removing what it made.
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <thread>

#include "catalogue/message_catalogue.h"
#include "catalogue/message_format.h"
#include "download/download_state.h"
#include "platform/net/internet.h"

namespace {

constexpr const char* kUserAgent = "VARN RPG EDITOR";

// Sleeps `ms` scaled by the state's pause setting, in short slices so that
// an abort is seen at once. False when aborted.
bool Pause(DownloadState& state, int32_t ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(int64_t{ms} * state.pausePercent / 100);
  while (std::chrono::steady_clock::now() < end) {
    if (state.abortRequested.load()) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return !state.abortRequested.load();
}

std::string Formatted(const char* key, const std::string& value) { return FormatText(GetMessageText(key), {value}); }

// The content type and body of a POST: "<<CONTENT>>type<<CONTENT_END>>body"
// names the type; otherwise the whole content is a form body. The body ends
// at its first zero byte.
void SplitPostContent(const std::string& content, std::string* type, std::string* body) {
  *type = "application/x-www-form-urlencoded";
  *body = content;
  const size_t open = content.find("<<CONTENT>>");
  if (open != std::string::npos) {
    const size_t start = open + 11;
    const size_t close = content.find("<<CONTENT_END>>", start);
    if (close != std::string::npos) {
      *type = content.substr(start, close - start);
      *body = content.substr(close + 15);
    }
  }
  body->resize(body->find('\0') == std::string::npos ? body->size() : body->find('\0'));
}

class Receiver : public InternetReceiver {
 public:
  Receiver(DownloadState& state, const std::chrono::steady_clock::time_point start) : state_(state), start_(start) {}

  bool OnResponse(int32_t status, int64_t length) override {
    state_.lastHttpStatus.store(status);
    if (status != 200) return false;
    state_.receivedBytes.store(0);
    // A missing, bad or oversized length counts as unknown.
    announced_ = length >= 0 && length < kDownloadUnknownTotal ? length : -1;
    state_.totalBytes.store(announced_ >= 0 ? static_cast<int32_t>(announced_) : kDownloadUnknownTotal);
    if (announced_ > state_.receiveLimit) {
      overLimit_ = true;
      return false;
    }
    // The buffer grows as data comes; the announced length only sizes the
    // first step.
    if (announced_ > 0) buffer_.reserve(static_cast<size_t>(std::min<int64_t>(announced_, 1 << 20)));
    state_.status.store(0);
    return Pause(state_, 500);
  }

  bool OnData(const char* data, size_t size) override {
    if (size > static_cast<size_t>(state_.receiveLimit) - buffer_.size()) {
      overLimit_ = true;
      return false;
    }
    buffer_.append(data, size);
    const int32_t received = static_cast<int32_t>(buffer_.size());
    state_.receivedBytes.store(received);
    const auto elapsedMs =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start_).count();
    const int32_t elapsed = static_cast<int32_t>(elapsedMs / 1000);
    state_.elapsedSeconds.store(elapsed);
    const int32_t rate = received / std::max(elapsed, 1);
    state_.bytesPerSecond.store(rate);
    if (announced_ >= 0) {
      state_.remainingSeconds.store(static_cast<int32_t>((announced_ - received) / std::max(rate, 1)));
    }
    state_.status.store(0);
    return !state_.abortRequested.load();
  }

  bool KeepGoing() override { return !state_.abortRequested.load(); }

  std::string& buffer() { return buffer_; }
  bool overLimit() const { return overLimit_; }
  int64_t announced() const { return announced_; }

 private:
  DownloadState& state_;
  std::chrono::steady_clock::time_point start_;
  std::string buffer_;
  int64_t announced_ = -1;
  bool overLimit_ = false;
};

// Creates the temporary file: the name itself, then the name with 1, 2, 3
// ... appended, a bounded number of times. Each is created new: a file or a
// link already under the name is skipped, never followed or truncated.
std::FILE* CreateTempFile(std::string* path) {
  const std::string base = *path;
  for (int32_t i = 0; i < kDownloadTempNameTries; ++i) {
    const std::string name = i == 0 ? base : base + std::to_string(i);
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) continue;
    if (std::FILE* f = ::fdopen(fd, "wb")) {
      *path = name;
      return f;
    }
    ::close(fd);
    ::unlink(name.c_str());
  }
  return nullptr;
}

void RemoveFile(const std::string& path) {
  std::error_code ec;
  std::filesystem::remove(path, ec);
}

// Puts the temporary file in place of the destination: a rename, or a copy
// where a rename cannot be made.
bool MoveIntoPlace(const std::string& temp, const std::string& destination) {
  std::error_code ec;
  if (std::filesystem::is_directory(destination, ec)) return false;
  std::filesystem::rename(temp, destination, ec);
  if (!ec) return true;
  ec.clear();
  return std::filesystem::copy_file(temp, destination, std::filesystem::copy_options::overwrite_existing, ec) && !ec;
}

// The failure end of the worker: the message lines (if any) and status -1.
void Fail(DownloadState& state, std::string line1 = {}, std::string line2 = {}) {
  state.messageLines = {std::move(line1), std::move(line2), std::string()};
  state.status.store(-1);
}

void Work(DownloadState& state, DownloadJob& job) {
  const auto start = std::chrono::steady_clock::now();
  InternetRequest request;
  request.url = job.url;
  request.userAgent = kUserAgent;
  if (job.proxy == "NO") {
    request.proxyMode = InternetProxyMode::Direct;
  } else if (!job.proxy.empty()) {
    request.proxyMode = InternetProxyMode::Named;
    request.proxy = job.proxy + ":" + job.proxyPort;
  }
  if (job.usePost) {
    request.post = true;
    SplitPostContent(job.postContent, &request.contentType, &request.body);
  }

  std::FILE* file = nullptr;
  if (!job.noFile) {
    file = CreateTempFile(&job.tempPath);
    state.tempPath = job.tempPath;
    if (file == nullptr) {
      Fail(state, GetMessageText("ネット接続エラー：一時ファイルが作成できませんでした"), job.tempPath);
      return;
    }
  }
  auto failWithFile = [&](std::string line1 = {}, std::string line2 = {}) {
    if (file != nullptr) std::fclose(file);
    if (!job.noFile) RemoveFile(job.tempPath);
    Fail(state, std::move(line1), std::move(line2));
  };

  state.lastHttpStatus.store(-1);
  Receiver receiver(state, start);
  const InternetResult result = PlatformInternetRequest(request, receiver);
  if (state.abortRequested.load()) return failWithFile();
  const std::string interrupted = Formatted("ファイル %s のダウンロードが途中中断されてしまいました", job.fileName);
  switch (result) {
    case InternetResult::Complete: break;
    case InternetResult::NoSession:
      return failWithFile(Formatted("ファイル %s のダウンロードに失敗しました", job.fileName), job.url);
    case InternetResult::Interrupted: return failWithFile(interrupted);
    case InternetResult::Stopped: return failWithFile(receiver.overLimit() ? interrupted : std::string());
    case InternetResult::BadUrl:
    case InternetResult::Failed: return failWithFile();
  }
  std::string& data = receiver.buffer();
  // A body shorter than its announced length is a broken transfer.
  if (receiver.announced() >= 0 && static_cast<int64_t>(data.size()) != receiver.announced()) {
    return failWithFile(interrupted);
  }

  if (!job.isLocalhost) {
    // Spreads repeated downloads out over time, more the more there were.
    int32_t pause = 900;
    const int32_t recent = job.playSeconds + state.elapsedSeconds.load() - 30;
    if (job.startHistory[1] >= recent) pause += 100;
    if (job.startHistory[2] >= recent) pause += 100;
    if (job.startHistory[4] >= recent) pause += 300;
    if (job.startHistory[5] >= recent) pause += 400;
    if (!Pause(state, pause)) return failWithFile();
  }

  if (job.wantText) state.resultText = data.substr(0, data.find('\0'));

  if (job.noFile) {
    state.status.store(1);
    return;
  }
  bool written = std::fwrite(data.data(), 1, data.size(), file) == data.size();
  written = std::fflush(file) == 0 && written;
  written = std::fclose(file) == 0 && written;
  file = nullptr;
  std::string().swap(data);
  if (!written) {
    RemoveFile(job.tempPath);
    return Fail(state, GetMessageText("ネット接続エラー：一時ファイルが作成できませんでした"), job.tempPath);
  }
  const bool moved = MoveIntoPlace(job.tempPath, job.destination);
  RemoveFile(job.tempPath);
  if (!moved) {
    return Fail(state,
                "[ダウンロード] ファイルがダウンロードできませんでした。"
                "以下のファイルが読み取り専用になっていないかご確認下さい。",
                job.destination);
  }
  state.status.store(1);
}

}  // namespace

void DownloadWorker(DownloadState& state, DownloadJob job) {
  Work(state, job);
  state.workerDone.store(true);
}
