/*
 * Implements the headless back end: message boxes are recorded and answered from a queue, time
 * comes from a virtual microsecond clock, and each presented frame is kept for inspection. All of
 * it lives in one function-local HeadlessState guarded by its mutex, which the back end object and
 * the free PlatformHeadless functions share, so the state outlives any single back end instance.
 * Wait, Present and PlatformHeadlessAdvanceUs each release the lock before pulling the mixer up to
 * the clock's time. PumpEvents plays the input script up to the number of frames presented so far.
 */
#include <deque>
#include <mutex>
#include <utility>

#include "platform/backends/backend.h"
#include "platform/backends/input_script.h"
#include "platform/sound/sound.h"
#include "platform/window/devices.h"

namespace {

struct HeadlessState {
  std::mutex mutex;
  int64_t nowUs = 0;
  std::deque<PlatformMessageBoxAnswer> answers;
  std::vector<HeadlessMessageBox> boxes;
  // ShowMessageBox writes each box's line to standard error only while this is set.
  bool echoBoxes = true;
  PixelStore lastFrame;
  // Counts Present calls; the input script uses it as its frame number.
  int32_t presents = 0;
};

HeadlessState& State() {
  static HeadlessState state;
  return state;
}

PlatformMessageBoxAnswer DefaultAnswer(PlatformMessageBoxButtons buttons) {
  // Used when the answer queue is empty: Yes for yes/no boxes, Ok for every other kind.
  return buttons == PlatformMessageBoxButtons::YesNo ? PlatformMessageBoxAnswer::Yes : PlatformMessageBoxAnswer::Ok;
}

class HeadlessBackend final : public PlatformBackend {
 public:
  // When VARN_INPUT_SCRIPT names a file, it is loaded as soon as the back end is created.
  HeadlessBackend() { LoadInputScriptFromEnvironment(); }

  void PumpEvents() override { PlayInputScript(PlatformHeadlessPresentCount()); }

  const char* Name() const override { return "headless"; }

  PlatformMessageBoxAnswer ShowMessageBox(std::string_view text, std::string_view caption,
                                          PlatformMessageBoxButtons buttons) override {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // The box is echoed and recorded before its answer is chosen, so boxes that get the default
    // answer are recorded as well.
    if (s.echoBoxes) PlatformSayMessageBox(text, caption);
    s.boxes.push_back({std::string(text), std::string(caption), buttons});
    if (s.answers.empty()) return DefaultAnswer(buttons);
    auto answer = s.answers.front();
    s.answers.pop_front();
    return answer;
  }

  int64_t NowUs() override {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // Post-increment: each reading moves the clock one microsecond, so readings never repeat and
    // busy-waits end; e.g. two readings at 5000 give 5000, then 5001.
    return s.nowUs++;
  }

  // The virtual clock's milliseconds, read as PlatformGetTimeMs reads them.
  uint32_t TickCount() override { return static_cast<uint32_t>(static_cast<uint64_t>(NowUs() / 1000)); }

  void Wait(int32_t milliseconds) override {
    // A zero or negative wait moves neither the clock nor the mixer.
    if (milliseconds <= 0) return;
    int64_t now;
    {
      auto& s = State();
      std::lock_guard lock(s.mutex);
      // E.g. Wait(16) with the clock at 1000 µs moves it to 17000.
      s.nowUs += static_cast<int64_t>(milliseconds) * 1000;
      now = s.nowUs;
    }
    // The mixer runs by the virtual clock: sounds end and VARN_AUDIO_OUT
    // grows as the game's time passes.
    PlatformSoundPullTo(now);
  }

  void Present(const PixelStore& frame) override {
    int64_t now;
    {
      auto& s = State();
      std::lock_guard lock(s.mutex);
      s.lastFrame = frame;
      ++s.presents;
      now = s.nowUs;
    }
    // Pulls the mixer up to the current time without moving the clock.
    PlatformSoundPullTo(now);
  }
};

}  // namespace

PlatformBackend* CreateHeadlessBackend() { return new HeadlessBackend(); }

void PlatformHeadlessQueueAnswer(PlatformMessageBoxAnswer answer) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.answers.push_back(answer);
}

std::vector<HeadlessMessageBox> PlatformHeadlessMessageBoxes() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return s.boxes;
}

std::vector<HeadlessMessageBox> PlatformHeadlessTakeMessageBoxes() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  // Hands over the recorded boxes and leaves an empty list; queued answers are kept.
  return std::exchange(s.boxes, {});
}

void PlatformHeadlessEchoMessageBoxes(bool echo) {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.echoBoxes = echo;
}

void PlatformHeadlessClearMessageBoxes() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  s.boxes.clear();
  s.answers.clear();
}

void PlatformHeadlessAdvanceUs(int64_t microseconds) {
  int64_t now;
  {
    auto& s = State();
    std::lock_guard lock(s.mutex);
    // A non-positive amount leaves the clock as it is, but the mixer is still pulled.
    if (microseconds > 0) s.nowUs += microseconds;
    now = s.nowUs;
  }
  PlatformSoundPullTo(now);
}

PixelStore PlatformHeadlessLastFrame() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return s.lastFrame;
}

int32_t PlatformHeadlessPresentCount() {
  auto& s = State();
  std::lock_guard lock(s.mutex);
  return s.presents;
}

// Reads the device state rather than HeadlessState; while the tool window is closed the frame is
// empty.
PixelStore PlatformHeadlessToolFrame() { return Devices().toolOpen ? Devices().toolFrame : PixelStore(); }

void PlatformHeadlessSetDesktop(int32_t width, int32_t height, int32_t usableWidth, int32_t usableHeight) {
  DeviceState& d = Devices();
  d.displayRect[0] = 0;
  d.displayRect[1] = 0;
  d.displayRect[2] = width;
  d.displayRect[3] = height;
  d.usableWidth = usableWidth;
  d.usableHeight = usableHeight;
}
