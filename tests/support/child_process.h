// Runs a piece of the program in a child process of the test, so that a
// whole run of the player (which changes every global of the program and
// ends through EndProgram) leaves the test process as it was.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct ChildRun {
  bool exited = false;  // the child ended by itself (not by a signal)
  int32_t status = -1;  // its exit status
  std::string report;   // what the body wrote into its report
  std::string errors;   // the child's standard error
};

// Forks; the child runs `body` (which fills the report and returns the
// exit status) with its standard error captured, then ends at once.
ChildRun RunInChild(const std::function<int32_t(std::string& report)>& body);

// A run of a program file (the player) in a process of its own.
struct ProgramRun {
  bool exited = false;  // it ended by itself within the time given
  int32_t status = -1;  // its exit status
  std::string output;   // its standard output
  std::string errors;   // its standard error
};

// Runs `program` with `arguments` in the folder `folder`, its environment
// this process's with `environment` applied ("NAME=value" sets NAME, a
// bare "NAME" removes it); killed when it has not ended after `seconds`.
ProgramRun RunProgramFile(const std::string& program, const std::vector<std::string>& arguments,
                          const std::vector<std::string>& environment, const std::string& folder,
                          double seconds = 60.0);
