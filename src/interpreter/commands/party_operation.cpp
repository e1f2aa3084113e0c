// The party command: the graphics of the six party members (the player and
// its five followers) inserted, replaced, removed, compacted, saved and
// restored, and the party's display settings.
#include <array>
#include <string>

#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "interpreter/commands/command_families.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "world/game_player.h"

namespace {

// Member numbers run 1..6, and each six-entry name array is indexed by member number minus one.
constexpr int32_t kMembers = 6;

// Member 1 the player, 2..6 the followers; null for a follower that does not exist.
Game_Character* Member(int32_t n) {
  // The player is member 1. Member n is follower n-2. Any n whose slot is missing yields null, and
  // so does n ≤ 0, which wraps to a huge size_t index.
  if (n == 1) return &gPlayer;
  const size_t index = static_cast<size_t>(n - 2);
  return index < gPlayer.followers.size() ? &gPlayer.followers[index] : nullptr;
}

// Snapshot of all six graphics. A missing follower leaves its entry empty, so the array always has
// six entries.
std::array<std::string, kMembers> Graphics() {
  std::array<std::string, kMembers> names;
  for (int32_t n = 1; n <= kMembers; ++n)
    if (Game_Character* m = Member(n)) names[static_cast<size_t>(n - 1)] = m->graphicName;
  return names;
}

// Entry i goes to member i+1. Entries for followers that do not exist are dropped, so
// SetGraphics({}) blanks every existing member.
void SetGraphics(const std::array<std::string, kMembers>& names) {
  for (int32_t n = 1; n <= kMembers; ++n)
    if (Game_Character* m = Member(n)) m->SetGraphic(names[static_cast<size_t>(n - 1)]);
}

// The code of a written backslash and doubled backslashes become one
// backslash, until none is left.
std::string CollapseBackslashes(std::string name) {
  // The three-byte code is replaced before pairs are collapsed, so a backslash it produces can
  // join a neighbouring run.
  static const std::string kBackslashCode("\x01\x02\x01", 3);
  for (;;) {
    size_t at = name.find(kBackslashCode);
    if (at != std::string::npos) {
      name.replace(at, kBackslashCode.size(), "\\");
      continue;
    }
    at = name.find("\\\\");
    if (at == std::string::npos) return name;
    // Each pass drops one backslash of a pair, so a run of three becomes one after two passes,
    // e.g. a\\\b gives a\b.
    name.erase(at, 1);
  }
}

std::string GraphicName(Game_Interpreter& in, int32_t option) {
  std::string name;
  // Bit 8 of the option takes the name from the string operand in args[3]. Otherwise it comes from
  // the command's first string, or is empty when there is none.
  if (option & 0x100) {
    name = in.ReadString(in.Arg(3));
    // When the direct read gives <<ERROR>>, the operand is read as a number and that number is
    // read as the string operand.
    if (name == "<<ERROR>>") name = in.ReadString(in.ReadValue(in.Arg(3)));
  } else {
    name = in.currentCommand->strings.empty() ? std::string() : in.currentCommand->strings[0];
  }
  return CollapseBackslashes(name);
}

// The snapshot is taken before the switch. Only close-gaps (0) and save (7) use it.
void RunArrangement(int32_t sub) {
  std::array<std::string, kMembers> names = Graphics();
  switch (sub) {
    // Non-empty names move forward in order, e.g. {A,"",B,"","",C} becomes {A,B,C,"","",""}. The
    // player's slot can receive a follower's graphic.
    case 0: {  // close the gaps
      std::array<std::string, kMembers> packed;
      size_t next = 0;
      for (const std::string& name : names)
        if (!name.empty()) packed[next++] = name;
      SetGraphics(packed);
      break;
    }
    case 1: SetGraphics({}); break;
    case 2: gPlayer.GatherFollowers(); break;
    case 3:  // the followers copy each step of the player
    case 4:  // the followers walk the player's path again
      gPlayer.formationMode = sub == 3 ? 1 : 0;
      gPlayer.formationDirection = 0;
      break;
    case 5:
    case 6:
      for (int32_t n = 1; n <= kMembers; ++n)
        if (Game_Character* m = Member(n)) m->opacity = sub == 5 ? 0 : 255;
      break;
    // Saves all six names, empty ones included, into the game system. Case 8 reads them back.
    case 7: gGameSystem.partyGraphicNames.assign(names.begin(), names.end()); break;
    case 8: {
      std::array<std::string, kMembers> saved;
      // At most six saved names are restored. Slots with no saved name become empty, so restoring
      // before any save clears every graphic.
      for (size_t i = 0; i < saved.size() && i < gGameSystem.partyGraphicNames.size(); ++i)
        saved[i] = gGameSystem.partyGraphicNames[i];
      SetGraphics(saved);
      break;
    }
    case 9: gGameSystem.partyLineUp = 1; break;
    case 10: gGameSystem.partyLineUp = 0; break;
    default: break;
  }
}

}  // namespace

// On every run, whatever the operation, each follower's first character byte is set to the low
// byte of playerShadowNumber. The resize guarantees that byte exists.
CommandResult RunPartyOperation(Game_Interpreter& in) {
  for (Game_Character& follower : gPlayer.followers) {
    if (follower.characterBytes.empty()) follower.characterBytes.resize(1);
    follower.characterBytes[0] = static_cast<uint8_t>(gGameSystem.playerShadowNumber & 0xFF);
  }
  const int32_t option = in.Arg(1);
  const int32_t operation = option & 0xF;
  int32_t n = 0;
  // Only operations 0 to 2 (remove, insert, replace) read a member number. It must lie in 1..6, or
  // an error is reported and the command ends with nothing changed.
  if (operation <= 2) {
    n = in.ReadValue(in.Arg(2));
    if (n < 1) {
      ReportError(1, GetMessageText("キャラ操作エラー：「0」人目以下の値が指定されました"),
                  GetMessageText("この指定は「1」人目以上でなければなりません"), ErrorLocationText());
      return CommandResult::Done;
    }
    if (n > kMembers) {
      ReportError(1, GetMessageText("キャラ操作エラー：「7」人目以上の値が指定されました"),
                  GetMessageText("この指定は「6」人目以下でなければなりません"), ErrorLocationText());
      return CommandResult::Done;
    }
  }
  switch (operation) {
    case 0:
      // Removal blanks the member but leaves the gap open.
      if (Game_Character* m = Member(n)) m->SetGraphic("");
      break;
    case 1: {
      const std::string name = GraphicName(in, option);
      // Members shift down from the end so each source is read before it is overwritten, and
      // member 6's graphic is dropped. For n=2 the order is 6←5, 5←4, 4←3, 3←2, then 2←name. A
      // missing follower skips its link.
      for (int32_t k = kMembers; k > n; --k) {
        Game_Character* to = Member(k);
        Game_Character* from = Member(k - 1);
        if (to != nullptr && from != nullptr) to->SetGraphic(from->graphicName);
      }
      if (Game_Character* m = Member(n)) m->SetGraphic(name);
      break;
    }
    case 2:
      if (Game_Character* m = Member(n)) m->SetGraphic(GraphicName(in, option));
      break;
    case 3: {
      const std::string name = GraphicName(in, option);
      // Every member whose graphic equals the name is blanked, not just the first.
      for (int32_t k = 1; k <= kMembers; ++k) {
        Game_Character* m = Member(k);
        if (m != nullptr && m->graphicName == name) m->SetGraphic("");
      }
      break;
    }
    // Bits 4 to 7 of the option choose the arrangement.
    case 4: RunArrangement((option >> 4) & 0xF); break;
    default: break;
  }
  return CommandResult::Done;
}
