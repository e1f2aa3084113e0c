// The test-play debug text that the debug window shows.
#include "app/game_scene.h"
#include "app/program_globals.h"
#include "data/error_report.h"

void AppendDebugText(const std::string& codePageText) {
  gDebugText += codePageText;
  gDebugWindowDirty = 1;
}

void ClearDebugText() {
  gDebugText.clear();
  gDebugWindowDirty = 1;
}

void MarkDebugTextChanged() { gDebugWindowDirty = 1; }
