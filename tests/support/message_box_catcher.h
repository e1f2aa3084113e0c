// The message boxes a test expects. While a catcher lives, the headless back
// end records boxes without writing them to standard error; the test takes
// them and checks them. A box that nobody took by the catcher's end was not
// expected: it fails the test, its line in the failure. Outside a catcher a
// box is written out as it comes and fails the test that showed it (the
// tests' main installs that check), so a passing run stays quiet and an
// unexpected box always shows.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backends/backend.h"
#include "platform/platform.h"

// The boxes as the back end writes them out, one "caption: text" a line.
inline std::string MessageBoxLines(const std::vector<HeadlessMessageBox>& boxes) {
  std::string lines;
  for (const HeadlessMessageBox& box : boxes) lines += "  " + PlatformMessageBoxLine(box.text, box.caption) + "\n";
  return lines;
}

class MessageBoxCatcher {
 public:
  MessageBoxCatcher() {
    if (live_ != nullptr) ADD_FAILURE() << "a MessageBoxCatcher inside another one";
    live_ = this;
    PlatformHeadlessEchoMessageBoxes(false);
  }
  ~MessageBoxCatcher() {
    const std::vector<HeadlessMessageBox> left = PlatformHeadlessTakeMessageBoxes();
    PlatformHeadlessEchoMessageBoxes(true);
    if (live_ == this) live_ = nullptr;
    if (!left.empty()) {
      ADD_FAILURE() << left.size() << " message box(es) caught that the test did not take:\n" << MessageBoxLines(left);
    }
  }
  MessageBoxCatcher(const MessageBoxCatcher&) = delete;
  MessageBoxCatcher& operator=(const MessageBoxCatcher&) = delete;

  // The boxes shown since the catcher began or since the last Take.
  std::vector<HeadlessMessageBox> Take() { return PlatformHeadlessTakeMessageBoxes(); }
  // The next box gets this answer instead of its default (answers queue up).
  void QueueAnswer(PlatformMessageBoxAnswer answer) { PlatformHeadlessQueueAnswer(answer); }

 private:
  static inline MessageBoxCatcher* live_ = nullptr;
};

// Fails each test that showed a box while no catcher lived; the box was
// written out already. Each test starts without boxes or queued answers.
// The tests' main installs it once.
class UncaughtMessageBoxCheck : public testing::EmptyTestEventListener {
  void OnTestStart(const testing::TestInfo&) override { PlatformHeadlessClearMessageBoxes(); }
  void OnTestEnd(const testing::TestInfo&) override {
    const std::vector<HeadlessMessageBox> boxes = PlatformHeadlessTakeMessageBoxes();
    PlatformHeadlessClearMessageBoxes();
    if (!boxes.empty()) {
      ADD_FAILURE() << boxes.size() << " message box(es) shown that the test did not catch (MessageBoxCatcher):\n"
                    << MessageBoxLines(boxes);
    }
  }
};
