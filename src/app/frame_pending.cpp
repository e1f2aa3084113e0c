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
void UpdatePlayer(uint8_t input, uint8_t move) {
  if (input && move) {
    NoteFrameStep("Game_Player::Update(1,1)");
  } else {
    NoteFrameStep(input ? "Game_Player::Update(1,0)" : "Game_Player::Update(0,1)");
  }
}
void GatherFollowers() { NoteFrameStep("Game_Player::GatherFollowers"); }
void ScrollPanorama() { NoteFrameStep("Panorama::Scroll"); }
void ScrollFog() { NoteFrameStep("Fog::Scroll"); }
void UpdatePictures() { NoteFrameStep("UpdatePictures"); }
void DrawPictureLayer(int32_t layer) { NoteFrameStep(layer == 0 ? "DrawPictureLayer(0)" : "DrawPictureLayer(1)"); }
void ReloadPictureImageFile(const std::string&) { NoteFrameStep("ReloadPictureImageFile"); }
void ReleaseGraphicCache() { NoteFrameStep("ReleaseGraphicCache"); }
void RebuildChipPriorities() { NoteFrameStep("MapRenderer::RebuildChipPriorities"); }
void LoadTilesetImages() { NoteFrameStep("MapRenderer::LoadTilesetImages"); }
void DrawMapScene() { NoteFrameStep("Game_Scene::DrawMap"); }
void LoadSpriteChip(CharacterSprite&) { NoteFrameStep("CharacterSprite::LoadChip"); }
void DrawSprite(CharacterSprite&) {}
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
