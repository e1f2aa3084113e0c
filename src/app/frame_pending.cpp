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
void UpdatePictures() { NoteFrameStep("UpdatePictures"); }
void DrawPictureLayer(int32_t layer) {
  static const char* const kNames[] = {"DrawPictureLayer(-2)", "DrawPictureLayer(-1)", "DrawPictureLayer(0)",
                                       "DrawPictureLayer(1)"};
  NoteFrameStep(kNames[layer < -2 ? 0 : layer > 1 ? 3 : layer + 2]);
}
void ReloadPictureImageFile(const std::string&) { NoteFrameStep("ReloadPictureImageFile"); }
void DrawStringInputs() { NoteFrameStep("DrawStringInput"); }
void HandleFunctionKeys() { NoteFrameStep("HandleFunctionKeys"); }
void UpdateTitleBar() { NoteFrameStep("UpdateTitleBar"); }
void RefreshDebugWindow() { NoteFrameStep("RefreshDebugWindow"); }
void AppendDebugText(const std::string&) {}
void RunEndOfFrameInterpreterWork() {
  NoteFrameStep("RunEndOfFrameInterpreterWork");
  // A live load keeps the interpreters it replaced until the frame's
  // interpreter run has unwound; they are freed here.
  ReleaseInterpretersReplacedByLoad();
}
