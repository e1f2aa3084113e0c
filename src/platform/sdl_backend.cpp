// The window back end. Until the window and its devices exist, message boxes
// go to standard error as the headless back end writes them, and the clock is
// the machine's monotonic clock.
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/backend.h"

namespace {

class SdlBackend final : public PlatformBackend {
 public:
  SdlBackend() : start_(std::chrono::steady_clock::now()) {}

  const char* Name() const override { return "sdl"; }

  PlatformMessageBoxAnswer ShowMessageBox(std::string_view text, std::string_view caption,
                                          PlatformMessageBoxButtons buttons) override {
    std::string line = PlatformMessageBoxLine(text, caption);
    std::fprintf(stderr, "%s\n", line.c_str());
    std::fflush(stderr);
    return buttons == PlatformMessageBoxButtons::YesNo ? PlatformMessageBoxAnswer::Yes : PlatformMessageBoxAnswer::Ok;
  }

  int64_t NowUs() override {
    return std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start_).count();
  }

  void Wait(int32_t milliseconds) override {
    if (milliseconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
  }

 private:
  std::chrono::steady_clock::time_point start_;
};

}  // namespace

PlatformBackend* CreateSdlBackend() { return new SdlBackend(); }
