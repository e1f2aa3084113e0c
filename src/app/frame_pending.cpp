#include "app/frame_pending.h"

#include "app/game_scene.h"
#include "state/saving.h"

namespace {

FrameStepObserver gFrameStepObserver = nullptr;

}  // namespace

void SetFrameStepObserver(FrameStepObserver observer) { gFrameStepObserver = observer; }

void NoteFrameStep(const char* step) {
  if (gFrameStepObserver) gFrameStepObserver(step);
}

void CloseMessageWindow() { NoteFrameStep("Game_MessageWindow::Close"); }
void CloseChoiceWindow() { NoteFrameStep("Game_ChoiceWindow::Close"); }
void UpdateMessageWindow() { NoteFrameStep("Game_MessageWindow::Update"); }
void UpdateChoiceWindow() { NoteFrameStep("Game_ChoiceWindow::Update"); }
void DrawMessageWindow() { NoteFrameStep("Game_MessageWindow::Draw"); }
void DrawChoiceWindow() { NoteFrameStep("Game_ChoiceWindow::Draw"); }
void LoadMessageWindowImage() { NoteFrameStep("Game_MessageWindow::LoadWindowImage"); }
void LoadChoiceCursorImage() { NoteFrameStep("Game_ChoiceWindow::LoadCursorImage"); }
void DrawStringInputs() { NoteFrameStep("DrawStringInput"); }
void RefreshDebugWindow() { NoteFrameStep("RefreshDebugWindow"); }
void AppendDebugText(const std::string&) {}
