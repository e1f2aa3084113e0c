// The internet download's state and its main-thread operations (the entry
// points the interpreter and the shell call are in download/download.h). The worker thread
// owns the exchange and its temporary file; the main thread reads only the
// progress values while it runs and takes everything else over after it
// has ended.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "download/download.h"

// The most bytes a download keeps in memory; a longer response fails.
constexpr int32_t kDownloadReceiveLimit = 256 * 1024 * 1024;
// The total the progress shows as unknown (-1).
constexpr int32_t kDownloadUnknownTotal = 100000000;
// How many numbered temporary-file names are tried.
constexpr int32_t kDownloadTempNameTries = 100;

struct DownloadState {
  DownloadState() = default;
  // Stops and joins a worker still running at exit.
  ~DownloadState();
  DownloadState(const DownloadState&) = delete;
  DownloadState& operator=(const DownloadState&) = delete;

  // Main thread only.
  uint8_t busy = 0;
  uint8_t usePost = 0;
  uint8_t noFile = 0;
  uint8_t convertFromCodePage = 0;
  uint8_t isLocalhost = 0;
  std::string url;
  std::string fileName;
  std::string postContent;
  std::string targetFullPath;  // the destination; ends with "/" for a folder target
  int32_t resultVariable = 0;
  int32_t startMs = 0;
  std::array<int32_t, 3> eventContext{-1, -1, 0};  // map event, common event, map id
  std::array<int32_t, 6> startHistory{-100, -100, -100, -100, -100, -100};
  int32_t waitToken = 0;  // the token of the waiting events, 0 none
  std::thread thread;

  // Written by the worker while it runs; the progress values are read by the
  // main thread at any time.
  std::atomic<int32_t> status{-1};
  std::atomic<int32_t> receivedBytes{0};
  std::atomic<int32_t> totalBytes{0};
  std::atomic<int32_t> bytesPerSecond{0};
  std::atomic<int32_t> elapsedSeconds{0};
  std::atomic<int32_t> remainingSeconds{0};
  std::atomic<int32_t> lastHttpStatus{0};
  // Set by the main thread to make the worker leave; set by the worker as
  // its last act.
  std::atomic<bool> abortRequested{false};
  std::atomic<bool> workerDone{false};
  // Handed over when the worker has ended.
  std::string tempPath;
  std::array<std::string, 3> messageLines;
  std::string resultText;  // as received, cut at its first zero byte

  // Test settings: the receive limit, and the worker's pauses in percent of
  // their length (100 in play).
  int32_t receiveLimit = kDownloadReceiveLimit;
  int32_t pausePercent = 100;
};

extern DownloadState gDownload;

// Once per frame on the main thread: refreshes gDownloadProgress and, when
// the worker has ended, reports its failure or stores its text and lets the
// waiting events go on.
void PollDownload();
// Aborts a running download and puts every field back to its start value
// (program start, tests).
void ResetDownloadState();

// The worker's whole job; runs on the worker thread. Fields it reads were
// written before the thread started.
struct DownloadJob {
  std::string url;
  std::string fileName;
  std::string tempPath;
  std::string destination;
  std::string postContent;
  uint8_t usePost = 0;
  uint8_t noFile = 0;
  uint8_t isLocalhost = 0;
  uint8_t wantText = 0;
  std::string proxy;      // Game.ini's Proxy
  std::string proxyPort;  // and ProxyPort
  // The play-time seconds of the start and the start history, for the
  // pauses after reading.
  int32_t playSeconds = 0;
  std::array<int32_t, 6> startHistory{};
};
void DownloadWorker(DownloadState& state, DownloadJob job);
