/*
 * Defines the frame-loop globals and builds, rebuilds and tears down the main scene's drawing
 * records. The constructor points the window globals at the scene's windows and calls Reset. Reset
 * links each sprite and its character both ways, and points the renderer, panorama and fog globals
 * at the scene's own records. The destructor clears only the links and globals that still point
 * into this scene, so those already taken over by other objects stay.
 */
#include "app/game_scene.h"

#include "app/frame_steps.h"
#include "platform/platform.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "world/game_map.h"
#include "world/game_player.h"

int32_t gFrameLimit = 0;
int64_t gFramesRun = 0;
uint8_t gClearAfterReload = 0;
uint8_t gAfterLoadUpdate = 0;
uint8_t gDrawSkipRequest = 0;
uint8_t gTransitionOnly = 0;
uint8_t gDebugWindowDirty = 0;
int32_t gScreenSmoothing = 0;
int64_t gDrawDuration = 0;

namespace {

// A new sprite for a character: linked both ways, drawn once.
void MakeSprite(CharacterSprite& sprite, Game_Character* owner) {
  // Assigning a fresh record first drops any state left from an earlier Reset.
  sprite = CharacterSprite{};
  sprite.owner = owner;
  // A follower slot without a character gets a sprite with a null owner, and the sprite is still
  // drawn.
  if (owner) owner->sprite = &sprite;
  sprite.Draw();
}

// A sprite's owner may already be gone (a map load replaces the events), so
// links are cleared from the live characters' side only.
bool InList(const CharacterSprite* sprite, const std::vector<CharacterSprite>& list) {
  // The range test compares addresses only, so it never reads through a sprite whose owner is
  // gone. An empty list matches nothing.
  return !list.empty() && sprite >= list.data() && sprite < list.data() + list.size();
}

}  // namespace

Game_Scene::Game_Scene() {
  gMessageWindow = &messageWindow;
  gChoiceWindow = &choiceWindow;
  drawRateSum = gGameSystem.drawRate;
  Reset();
}

Game_Scene::~Game_Scene() {
  auto ours = [this](const CharacterSprite* sprite) {
    return sprite == &playerSprite || InList(sprite, followerSprites) || InList(sprite, eventSprites);
  };
  if (ours(gPlayer.sprite)) gPlayer.sprite = nullptr;
  for (auto& follower : gPlayer.followers) {
    if (ours(follower.sprite)) follower.sprite = nullptr;
  }
  for (auto& event : gMap.events) {
    if (ours(event.sprite)) event.sprite = nullptr;
  }
  if (gPanorama == &panorama) gPanorama = nullptr;
  if (gFog == &fog) gFog = nullptr;
  if (gGameRunState.mapRenderer == &mapRenderer) gGameRunState.mapRenderer = nullptr;
  if (gMessageWindow == &messageWindow) gMessageWindow = nullptr;
  if (gChoiceWindow == &choiceWindow) gChoiceWindow = nullptr;
}

void Game_Scene::Reset() {
  MakeSprite(playerSprite, &gPlayer);
  gPlayer.overlaysChanged = 1;

  // There are always kFollowerCount sprites, even when the player has fewer followers; the extra
  // ones have no owner.
  followerSprites.resize(Game_Player::kFollowerCount);
  for (size_t i = 0; i < followerSprites.size(); ++i) {
    Game_Character* follower = i < gPlayer.followers.size() ? &gPlayer.followers[i] : nullptr;
    MakeSprite(followerSprites[i], follower);
    if (follower) follower->overlaysChanged = 1;
  }

  eventSprites.clear();
  // Clearing before resizing makes every record new. The links are taken after the resize, so no
  // later reallocation can move the sprites under them.
  eventSprites.resize(gMap.events.size());
  for (size_t i = 0; i < eventSprites.size(); ++i) {
    eventSprites[i].owner = &gMap.events[i];
    gMap.events[i].sprite = &eventSprites[i];
  }
  // Drawing starts only after every event has been linked.
  for (auto& sprite : eventSprites) sprite.Draw();

  mapRenderer = MapRenderer{};
  gGameRunState.mapRenderer = &mapRenderer;
  panorama = FarViewLayer{false};
  fog = FarViewLayer{true};
  gPanorama = &panorama;
  gFog = &fog;
  drawOrder = DrawOrder{};
  drawOrder.SetRowUnit();
}

void Game_Scene::ReloadWindowImages() {
  NoteFrameStep("Game_MessageWindow::LoadWindowImage");
  messageWindow.LoadWindowImage();
  NoteFrameStep("Game_ChoiceWindow::LoadCursorImage");
  choiceWindow.LoadCursorImage();
  PlatformCreateMaskScreen();
  // The mask screen is created and then disabled at once, so a new scene starts unmasked.
  PlatformSetMaskEnabled(0);
}

void Game_Scene::CloseWindows() {
  NoteFrameStep("Game_MessageWindow::Close");
  messageWindow.Close();
  NoteFrameStep("Game_ChoiceWindow::Close");
  choiceWindow.Close();
}
