// System strings 1..71: key names, character graphics, proxy settings,
// message and choice texts, sound and map file names, the pad, and the last
// error. They always read and write the live objects.
#include <array>

#include "data/error_report.h"
#include "data/files/game_paths.h"
#include "data/text/text_utils.h"
#include "platform/window/window.h"
#include "state/event_location.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "state/service_values.h"
#include "state/shell_values.h"
#include "state/system_variables.h"
#include "state/variables_world_seam.h"

namespace {

constexpr std::array<const char*, 10> kPadTypeNames = {
    "UNKNOWN",       "XBOX_360",         "XBOX_ONE",         "PS_DUAL_SHOCK_3", "PS_DUAL_SHOCK_4",
    "PS_DUAL_SENSE", "SWITCH_JOY_CON_L", "SWITCH_JOY_CON_R", "SWITCH_PRO_CON",  "SWITCH_HORI_PAD",
};

// The internal code of a literal backslash inside expanded text.
constexpr char kTextCodeBackslash[] = "\x01\x02\x01";

// Party member 0 the player, k follower k, when present.
bool PartyMember(int32_t member, VariableCharacterRef* who) {
  if (member < 0 || member > InstalledVariablesWorld().FollowerCount()) return false;
  *who = {VariableCharacterRef::Kind::PartyMember, member};
  return true;
}

std::string PartyGraphic(int32_t member) {
  VariableCharacterRef who;
  return PartyMember(member, &who) ? InstalledVariablesWorld().GraphicName(who) : std::string();
}

// A graphic path written by events: the backslash codes of expanded text
// become "/", and doubled separators are folded.
void SetPartyGraphic(int32_t member, const std::string& value) {
  VariableCharacterRef who;
  if (!PartyMember(member, &who)) return;
  std::string name = ReplaceAll(ReplaceAll(value, kTextCodeBackslash, "/"), "//", "/");
  InstalledVariablesWorld().SetGraphic(who, name);
  gGameRunState.characterGraphicsDirty = 1;
}

std::string PadTypeName() {
  int32_t type = PlatformGetJoypadType(1);
  if (type < 0) return {};
  return type < static_cast<int32_t>(kPadTypeNames.size()) ? kPadTypeNames[static_cast<size_t>(type)] : "?????";
}

}  // namespace

std::string GetSystemString(int32_t n) {
  switch (n) {
    case 1:
    case 2:
    case 3: return InstalledInputService().KeyAssignmentName(n - 1, true);
    case 4:
    case 5:
    case 6: return InstalledInputService().KeyAssignmentName(n - 4, false);
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: return PartyGraphic(n - 10);
    case 20:
    case 21: return (n == 20 ? gProxy : gProxyPort);
    case 25: return gGameRunState.messageTextCopy;
    case 26: return gGameSystem.messagePrefix;
    case 27: return gGameSystem.messageSuffix;
    case 30: return gGameSystem.panoramaFile;
    case 31: return gGameSystem.fogFile;
    case 33: return gGameSystem.currentBgmFile;
    case 34: return gGameSystem.currentBgsFile;
    case 52: return gDataFolderName;
    case 54: return gGameRunState.lastErrorText;
    case 55: return InterpreterChainText(gGameRunState.currentInterpreter, 0);
    case 70: return PlatformGetJoypadName(1);
    case 71: return PadTypeName();
    default:
      if (n >= 40 && n <= 49) return gGameRunState.choiceTexts[static_cast<size_t>(n - 40)];
      return {};
  }
}

std::string SetSystemString(int32_t n, std::string value) {
  switch (n) {
    case 10:
    case 11:
    case 12:
    case 13:
    case 14:
    case 15: SetPartyGraphic(n - 10, value); break;
    case 20:
    case 21: (n == 20 ? gProxy : gProxyPort) = value; break;
    case 26: gGameSystem.messagePrefix = std::move(value); break;
    case 27: gGameSystem.messageSuffix = std::move(value); break;
    case 30:
      gGameSystem.panoramaFile = std::move(value);
      gGameRunState.panoramaReloadPending = 1;
      break;
    case 31:
      gGameSystem.fogFile = std::move(value);
      gGameRunState.fogReloadPending = 1;
      break;
    default: break;
  }
  return {};
}
