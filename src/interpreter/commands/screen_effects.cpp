// The screen-effect commands: the colour tone and flash of the whole screen
// (151), starting the prepared transition (162), and effects on pictures, a
// character, the map zoom and the screen mask (290). The handlers only set
// state; the frame update counts it down and the drawing shows it.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "catalogue/message_catalogue.h"
#include "data/game_data/command_code.h"
#include "data/game_data/event_command.h"
#include "data/game_data/map_file.h"
#include "interpreter/character_operand.h"
#include "interpreter/commands/command_families.h"
#include "interpreter/event_text.h"
#include "presentation/game_pictures.h"
#include "presentation/picture_effects.h"
#include "presentation/picture_shell.h"
#include "presentation/picture_values.h"
#include "presentation/screen_mask.h"
#include "state/game_interpreter.h"
#include "state/game_system.h"
#include "state/run_state.h"
#include "world/character_sprite.h"
#include "world/game_character.h"
#include "world/game_map.h"
#include "world/game_player.h"

namespace {

// Bit 24 of args[1] selects a flash instead of a tone change.
constexpr uint32_t kFlashBit = 0x1000000;

// A percentage (100 = unchanged) as a brightness step -255..255 and beyond.
int16_t ToneStep(int32_t percent) { return static_cast<int16_t>((percent - 100) * 255 / 100); }

CommandResult ColorTone(Game_Interpreter& in) {
  const uint32_t word = static_cast<uint32_t>(in.Arg(1));
  // One frame is added, so a time of 0 still lasts one frame.
  const int16_t frames = static_cast<int16_t>(in.ReadValue(in.Arg(2)) + 1);
  // Without operand channels, red, green and blue are bytes 0, 1 and 2 of args[1].
  int32_t r = static_cast<int32_t>(word & 0xFF), g = static_cast<int32_t>((word >> 8) & 0xFF),
          b = static_cast<int32_t>((word >> 16) & 0xFF);
  const size_t argc = in.currentCommand != nullptr ? in.currentCommand->args.size() : 0;
  // With four or more integer arguments (the code counted) the channels are
  // operands; one the command does not carry reads as 0.
  if (argc >= 4) {
    b = in.ReadValue(in.Arg(5));
    g = in.ReadValue(in.Arg(4));
    r = in.ReadValue(in.Arg(3));
  }
  Game_System& s = gGameSystem;
  if ((word & kFlashBit) == 0) {
    s.toneTarget = {ToneStep(r), ToneStep(g), ToneStep(b)};
    // The new tone starts from the tone now shown, so a change mid-fade continues from there.
    s.toneStart = s.toneCurrent;
    s.toneRemaining = s.toneDuration = frames;
  } else {
    // A flash channel is the step plus 255, so 0% gives 0, 100% gives 255 and 200% gives 510.
    s.flashColor = {static_cast<int16_t>(ToneStep(r) + 255), static_cast<int16_t>(ToneStep(g) + 255),
                    static_cast<int16_t>(ToneStep(b) + 255)};
    s.flashRemaining = s.flashDuration = frames;
  }
  return CommandResult::Done;
}

void PictureWatchLines(int32_t first, int32_t last) {
  if (!PictureDebugWindowOpen() || gPictureWatchNumbers.empty()) return;
  const std::string word = GetMessageText("Effect");
  for (auto it = gPictureWatchNumbers.lower_bound(first); it != gPictureWatchNumbers.end() && *it <= last; ++it)
    AppendPictureDebugLine(PictureWatchLine(*it, word));
}

void EffectOnPictures(Game_Interpreter& in, int32_t kind) {
  const int32_t a = in.ReadValue(in.Arg(3)), b = in.ReadValue(in.Arg(4));
  const int32_t t = in.ReadValue(in.Arg(2));
  const int32_t c = in.ReadValue(in.Arg(7)), bb = in.ReadValue(in.Arg(6)), aa = in.ReadValue(in.Arg(5));
  // The picture range is put in order before the effect is applied.
  const int32_t first = std::min(a, b), last = std::max(a, b);
  ApplyPictureEffect(first, last, kind, aa, bb, c, t);
  PictureWatchLines(first, last);
}

// A colour of three percentages -100..100 packed with 100 added to each.
int32_t CharacterColour(Game_Interpreter& in) {
  const int32_t r = std::clamp(in.ReadValue(in.Arg(5)), -100, 100);
  const int32_t g = std::clamp(in.ReadValue(in.Arg(6)), -100, 100);
  const int32_t b = std::clamp(in.ReadValue(in.Arg(7)), -100, 100);
  // Each percentage is clamped and shifted by 100. For r=50, g=-100, b=0 that is
  // 150*65536+0*256+100=9830500.
  return (r + 100) * 65536 + (g + 100) * 256 + (b + 100);
}

void EffectOnCharacter(Game_Interpreter& in, int32_t kind) {
  // An unknown character number makes the effect do nothing.
  Game_Character* c = CharacterByNumber(in, in.Arg(3));
  if (c == nullptr) return;
  switch (kind) {
    case 0: {
      const int32_t colour = CharacterColour(in);
      c->flashColour = colour;
      c->flashDuration = c->flashRemaining = in.ReadValue(in.Arg(2));
      break;
    }
    case 1: {
      const int32_t t = in.ReadValue(in.Arg(2));
      c->shakeCount = in.ReadValue(in.Arg(7));
      c->shakeAmplitudeY = in.ReadValue(in.Arg(6));
      c->shakeAmplitudeX = in.ReadValue(in.Arg(5));
      // The half period is at least 1, and the counter starts at two half periods. A time of 0
      // gives a half period of 1 and a counter of 2.
      c->shakeHalfPeriod = std::max(t, 1);
      c->shakeCounter = 2 * c->shakeHalfPeriod;
      break;
    }
    case 2:
    case 3: {
      const int32_t colour = CharacterColour(in);
      c->blinkColour = colour;
      c->blinkPeriod = in.ReadValue(in.Arg(2));
      c->blinkPhase = 0;
      // Kind 2 sets blink mode 0 and kind 3 sets mode 1. Both restart the phase at 0.
      c->blinkMode = kind == 2 ? 0 : 1;
      break;
    }
    case 4: {
      const int32_t t = in.ReadValue(in.Arg(2));
      const int32_t target = in.ReadValue(in.Arg(5));
      // The start is reset to the opacity EasedInt gives at this moment, so a new shift begins
      // where the running one has reached.
      c->opacityShiftStart =
          EasedInt(c->opacityShiftTarget, c->opacityShiftStart, c->opacityShiftRemaining, c->opacityShiftFrames);
      c->opacityShiftTarget = target;
      c->opacityShiftRemaining = c->opacityShiftFrames = t;
      break;
    }
    case 5: c->fixedCell = in.ReadValue(in.Arg(5)); break;
    case 6: c->height = in.ReadValue(in.Arg(5)); break;
    case 7: {
      const int32_t dy = in.ReadValue(in.Arg(6));
      const int32_t dx = in.ReadValue(in.Arg(5));
      c->MoveByPixels(dx, dy);
      break;
    }
    // This uses the raw args[5], not an operand, clamped to 0 or 1.
    case 8: c->alwaysAnimate = std::clamp(in.Arg(5), 0, 1); break;
    case 50:
    case 51: {
      // For characters with id 0 or more, the page is refreshed before the graphic is set.
      if (c->id >= 0) c->RefreshPage(1);
      const std::string text =
          in.currentCommand != nullptr && !in.currentCommand->strings.empty() ? in.currentCommand->strings[0] : "";
      const std::string name = ExpandForEvent(in, text);
      if (kind == 50) {
        c->SetGraphic(name);
      } else {
        c->SetOverlayGraphic(name, in.ReadValue(in.Arg(5)));
      }
      // The sprite reloads its chip so the new graphic is used right away.
      if (c->sprite != nullptr) c->sprite->LoadChip();
      break;
    }
    default: break;
  }
}

void EffectOnMapZoom(Game_Interpreter& in, int32_t kind) {
  // Only kind 0 changes the map zoom; other kinds do nothing.
  if (kind != 0) return;
  const int32_t z = std::max(1, in.ReadValue(in.Arg(7)));
  const int32_t t = in.ReadValue(in.Arg(2));
  const int32_t y = in.ReadValue(in.Arg(6));
  const int32_t x = in.ReadValue(in.Arg(5));
  Game_Map& m = gMap;
  auto shown = [&](int32_t target, int32_t start) { return EasedInt(target, start, m.zoomRemaining, m.zoomFrames); };
  // The zoom start becomes the zoom shown now. From an unzoomed 100 the centre starts at the new
  // point, so only the scale animates. Otherwise the centre eases on from where it is now.
  m.zoomStart = shown(m.zoomTarget, m.zoomStart);
  if (m.zoomStart == 100) {
    m.zoomStartX = x;
    m.zoomStartY = y;
  } else {
    m.zoomStartX = shown(m.zoomTargetX, m.zoomStartX);
    m.zoomStartY = shown(m.zoomTargetY, m.zoomStartY);
  }
  m.zoomTargetX = x;
  m.zoomTargetY = y;
  m.zoomTarget = z;
  m.zoomRemaining = m.zoomFrames = t;
}

void SetCharacterMask(Game_Interpreter& in, uint8_t flag) {
  const int32_t a = in.ReadValue(in.Arg(3)), b = in.ReadValue(in.Arg(4));
  const int32_t lo = std::min(a, b), hi = std::max(a, b);
  for (size_t i = 0; i < gPlayer.followers.size(); ++i) {
    // Follower i has character number -3-i, so a range of -4..-2 covers the player and followers 0
    // and 1.
    const int32_t number = -3 - static_cast<int32_t>(i);
    if (number >= lo && number <= hi) gPlayer.followers[i].maskMode = flag;
  }
  if (-2 >= lo && -2 <= hi) gPlayer.maskMode = flag;
  // Number -1 means the map event running the command. It is skipped when mapEvent is -1.
  if (-1 >= lo && -1 <= hi && in.mapEvent != -1) {
    const int32_t index = FindMapEventIndex(gMap.mapData, in.mapEvent);
    if (index >= 0 && static_cast<size_t>(index) < gMap.events.size())
      gMap.events[static_cast<size_t>(index)].maskMode = flag;
  }
  // Any map event whose id falls in the range is set as well.
  for (Game_Event& e : gMap.events)
    if (e.id >= lo && e.id <= hi) e.maskMode = flag;
}

void EffectOnMask(Game_Interpreter& in, int32_t kind) {
  switch (kind) {
    case 0: {
      const int32_t t = in.ReadValue(in.Arg(2));
      const int32_t c = in.ReadValue(in.Arg(7)), b = in.ReadValue(in.Arg(6)), a = in.ReadValue(in.Arg(5));
      // The mask-off effect is applied across the whole picture number range, and then the screen
      // masks are cleared.
      ApplyPictureEffect(-2147483647, 2147483646, PictureEffectMaskOff, a, b, c, t);
      ClearScreenMasks();
      break;
    }
    case 1:
    case 2: {
      const int32_t first = in.ReadValue(in.Arg(3)), last = in.ReadValue(in.Arg(4));
      const int32_t t = in.ReadValue(in.Arg(2));
      const int32_t c = in.ReadValue(in.Arg(7)), b = in.ReadValue(in.Arg(6)), a = in.ReadValue(in.Arg(5));
      // Kinds 1 and 2 become picture effect codes 1001 and 1002 over the ordered range.
      ApplyPictureEffect(std::min(first, last), std::max(first, last), 1000 + kind, a, b, c, t);
      break;
    }
    case 3:
    case 4: gScreenMask.Fill(kind == 3 ? 0 : 1); break;
    case 5:
    case 6: {
      const std::string text =
          in.currentCommand != nullptr && !in.currentCommand->strings.empty() ? in.currentCommand->strings[0] : "";
      const std::string name = ExpandValuesForEvent(in, text);
      const int32_t y = in.ReadValue(in.Arg(6));
      const int32_t x = in.ReadValue(in.Arg(5));
      // Kind 5 loads the mask in mode 0 and kind 6 in mode 1. args[7] is passed raw and the
      // position comes from args[5] and args[6].
      gScreenMask.Load(x, y, kind == 5 ? 0 : 1, in.Arg(7), name);
      break;
    }
    case 7:
    case 8: SetCharacterMask(in, kind == 7 ? 1 : 0); break;
    case 9:
    case 10: gGameSystem.screenEffectOption = kind == 9 ? 1 : 0; break;
    default: break;
  }
}

CommandResult Effect(Game_Interpreter& in) {
  const uint32_t word = static_cast<uint32_t>(in.Arg(1));
  const int32_t target = static_cast<int32_t>(word & 15);
  // Bits 4 to 11 hold the kind, so kinds up to 255, such as 50 and 51, fit.
  const int32_t kind = static_cast<int32_t>((word >> 4) & 255);
  switch (target) {
    case 0: EffectOnPictures(in, kind); break;
    case 1: EffectOnCharacter(in, kind); break;
    case 2: EffectOnMapZoom(in, kind); break;
    case 3: EffectOnMask(in, kind); break;
    default: break;
  }
  return CommandResult::Done;
}

}  // namespace

CommandResult RunScreenCommand(Game_Interpreter& in, int32_t code, CommandResult kind) {
  switch (code) {
    case CmdColorTone: return ColorTone(in);
    case CmdExecuteTransition: return gGameRunState.StartTransition() ? CommandResult::Done : CommandResult::NotDone;
    case CmdEffect: return Effect(in);
    // Codes outside this family return the given kind unchanged.
    default: return kind;
  }
}
