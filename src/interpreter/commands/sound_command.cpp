// The sound command: plays, stops, pre-loads and releases BGM, BGS and SE.
#include "data/text/text_code_escapes.h"
#include "interpreter/commands/world_commands.h"
#include "presentation/text_escapes.h"
#include "sound/sound_manager.h"
#include "state/game_interpreter.h"
#include "world/game_map.h"

namespace {

size_t ArgCount(const Game_Interpreter& in) {
  return in.currentCommand != nullptr ? in.currentCommand->args.size() : 0;
}

}  // namespace

uint8_t SoundCommand(Game_Interpreter& in) {
  const uint32_t word = static_cast<uint32_t>(in.Arg(1));
  const int32_t operation = static_cast<int32_t>(word & 0xF);
  const int32_t kind = static_cast<int32_t>((word >> 4) & 0xF);
  const int32_t source = static_cast<int32_t>((word >> 24) & 0xF);
  // Only source 0 carries the id in the word's bits 8 to 23; for example, word 0x00012300 gives
  // operation 0, kind 0 and id 0x123. Other sources start from -1 until sources 1 and 2 set it.
  int32_t id = source == 0 ? static_cast<int32_t>((word >> 8) & 0xFFFF) : -1;
  const int32_t start = ArgCount(in) >= 5 ? in.ReadValue(in.Arg(4)) : 0;
  if (source == 1) {
    id = in.ReadValue(in.Arg(3));
    // A variable id of -1 with operation 2 ends the command without unloading anything.
    if (operation == 2 && id == -1) return 1;
  } else if (source == 2) {
    TextEscapeOptions options;
    options.commonEvent = in.commonEvent;
    options.mapId = gMap.mapId;
    options.mapEvent = in.mapEvent;
    const std::string text =
        in.currentCommand != nullptr && !in.currentCommand->strings.empty() ? in.currentCommand->strings[0] : "";
    const std::string name = TextCodesToEscapes(ExpandTextEscapes(options, text));
    const int32_t fade = in.ReadValue(in.Arg(2));
    int32_t volume = in.ReadValue(in.Arg(5));
    int32_t tempo = in.ReadValue(in.Arg(6));
    // A volume or tempo of 0 is read as 100.
    if (volume == 0) volume = 100;
    if (tempo == 0) tempo = 100;
    const int32_t extra = kind <= 1 ? in.ReadValue(in.Arg(7)) : 0;
    id = PlaySoundFile(kind, fade, extra, volume, tempo, start, name);
    // A result of -10 ends the command before the switch.
    if (id == -10) return 1;
  }
  // Id -2 skips only play and load; unload and release still run with it.
  if (id == -2 && operation <= 1) return 1;
  switch (operation) {
    case 0: {
      // The extra argument is read only for kind 2 and only when the command has at least eight
      // arguments.
      const int32_t x = ArgCount(in) >= 8 && kind == 2 ? in.ReadValue(in.Arg(7)) : 0;
      PlaySound(kind, id, in.ReadValue(in.Arg(2)), start, x);
      break;
    }
    case 1: LoadDbSound(kind, id); break;
    case 2: UnloadSound(kind, id); break;
    // Operation 3 ignores kind and id.
    case 3: ReleaseSoundCache(false); break;
    default: break;
  }
  return 1;
}
