// Runs a piece of the program in a child process of the test, so that a
// whole run of the player (which changes every global of the program and
// ends through EndProgram) leaves the test process as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct ChildRun {
  bool exited = false;   // the child ended by itself (not by a signal)
  int32_t status = -1;   // its exit status
  std::string report;    // what the body wrote into its report
  std::string errors;    // the child's standard error
};

// Forks; the child runs `body` (which fills the report and returns the
// exit status) with its standard error captured, then ends at once.
ChildRun RunInChild(const std::function<int32_t(std::string& report)>& body);
