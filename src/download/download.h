// The internet download's entry points for the world and the interpreter.
// One download runs at a time, on a worker thread; the frame update polls it.
#pragma once

#include <array>
#include <cstdint>
#include <string>

// What the download command asks for.
struct DownloadRequest {
  std::string url;
  std::string target;          // a path inside the game folder
  uint8_t noFile = 0;          // 1 = write no file; the text only goes to resultVariable
  int32_t resultVariable = 0;  // string variable for the received text when > 0
  uint8_t usePost = 0;
  std::string postContent;          // with optional "<<CONTENT>>type<<CONTENT_END>>" markers
  uint8_t convertFromCodePage = 0;  // the received text is in the game's code page
  // The calling event, for the text escapes of the received text.
  int32_t mapEvent = -1;
  int32_t commonEvent = -1;
  int32_t mapId = 0;
};

// Accepts a request and starts the worker. False only while another
// download runs (nothing changes then); every other refusal is reported (or
// dropped) here and gives true. With waitToken given, the download writes a
// fresh token into it that DownloadHoldsWait answers true for until the
// download ends in any way or is aborted. The event keeps only the token, so
// an event that is reset, replaced by a load or dropped with its map simply
// stops asking.
bool StartDownload(const DownloadRequest& request, int32_t* waitToken);
// Whether the download a waiting event named by its token still runs.
bool DownloadHoldsWait(int32_t token);
// Stops a running download: the worker is stopped and joined, its temporary
// file removed, the state idle with status -1.
void AbortDownload();

// The six progress values the system variables 43..48 read: received bytes,
// total bytes (-1 unknown), bytes per second, elapsed seconds, remaining
// seconds, status (-1 failed/aborted/never, 0 running, 1 done). Refreshed by
// the frame's download poll.
extern std::array<int32_t, 6> gDownloadProgress;
