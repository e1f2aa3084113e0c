/*
 * Holds the one installed VariablesWorld that the variable files reach through
 * InstalledVariablesWorld. Until a world is installed, or after null is installed, calls land on a
 * built-in world with no map, whose reads give -1, 0 or empty and whose changes do nothing.
 * InstallVariablesWorld swaps the pointer and returns the previous one, so a caller can restore
 * it.
 */
#include "state/variables_world_seam.h"

#include <utility>

namespace {

// No map: no id, no events, no followers; the changes act on nothing.
class NoWorld final : public VariablesWorld {
 public:
  int32_t CurrentMapId() override { return -1; }
  int32_t FindMapEvent(int32_t) override { return -1; }
  int32_t FollowerCount() override { return 0; }
  int32_t GetField(VariableCharacterRef, CharacterIntField) override { return 0; }
  void SetField(VariableCharacterRef, CharacterIntField, int32_t) override {}
  void RefreshPage(VariableCharacterRef) override {}
  void MoveByPixels(VariableCharacterRef, int32_t, int32_t) override {}
  std::string GraphicName(VariableCharacterRef) override { return {}; }
  void SetGraphic(VariableCharacterRef, const std::string&) override {}
  int32_t PlayerQuarterPixel(int32_t) override { return 0; }
  void SetPlayerMoving(uint8_t) override {}
  int32_t ScrollQuarterPixels(int32_t) override { return 0; }
  void SetScrollQuarterPixels(int32_t, int32_t) override {}
  int32_t MapLoops(int32_t) override { return 0; }
  int32_t MapCells(int32_t) override { return 0; }
  void ChangeFog() override {}
  void ChangePanorama() override {}
};

NoWorld gNoWorld;
VariablesWorld* gInstalledWorld = nullptr;

}  // namespace

// Returns null when no world was installed before.
VariablesWorld* InstallVariablesWorld(VariablesWorld* world) { return std::exchange(gInstalledWorld, world); }

VariablesWorld& InstalledVariablesWorld() { return gInstalledWorld != nullptr ? *gInstalledWorld : gNoWorld; }
