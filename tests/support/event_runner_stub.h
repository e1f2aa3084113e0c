// An event runner for tests: each operation runs the function the test set
// for it (nothing when unset). Installed while it lives; the runner it
// replaced (the interpreter, as the tests' main installs it) is put back
// when it goes.
#pragma once

#include <functional>

#include "world/event_runner.h"

class EventRunnerStub final : public EventRunner {
 public:
  EventRunnerStub() : replaced_(InstallEventRunner(this)) {}
  ~EventRunnerStub() override { InstallEventRunner(replaced_); }
  EventRunnerStub(const EventRunnerStub&) = delete;
  EventRunnerStub& operator=(const EventRunnerStub&) = delete;

  void Update(Game_Interpreter& interpreter) override {
    if (update) update(interpreter);
  }
  void CheckTrigger(CommonEventRunner& runner) override {
    if (checkTrigger) checkTrigger(runner);
  }
  void CommonEventsLoaded() override {
    if (commonEventsLoaded) commonEventsLoaded();
  }

  std::function<void(Game_Interpreter&)> update;
  std::function<void(CommonEventRunner&)> checkTrigger;
  std::function<void()> commonEventsLoaded;

 private:
  EventRunner* replaced_;
};
