// Operation 5 of the string operation command: the special queries (texts
// that begin with "<<" and a query prefix) answered into the source text;
// any other text names a text file to read.
#include <string>

#include "data/files/event_paths.h"
#include "data/files/stream_functions.h"
#include "data/game_data/common_event.h"
#include "data/text/text_code_escapes.h"
#include "data/text/text_utils.h"
#include "interpreter/character_operand.h"
#include "interpreter/commands/string_operation.h"
#include "presentation/game_pictures.h"
#include "sound/sound_manager.h"
#include "state/game_interpreter.h"
#include "world/game_character.h"
#include "world/game_event.h"
#include "world/game_map.h"

namespace string_operation {
namespace {

constexpr const char* kNotFound = "<<NotFound>>";
const std::string kBackslashCode("\x01\x02\x01", 3);

std::string Decimal(int32_t value) { return IntToText(value); }

// Paths come expanded: their backslash codes turn back into backslashes.
std::string SoundTime(const std::string& argument) { return Decimal(SoundFileLengthMs(TextCodesToEscapes(argument))); }

std::string FileExists(const std::string& argument) {
  const std::string path = TextCodesToEscapes(argument);
  if (path.empty()) return "0";
  // A question, not an access: a refused path is simply not there.
  std::optional<std::string> full = ResolveEventPath(path, false);
  if (!full) return "0";
  FileInfoUtf8 info;
  FindHandle find = DataFileFindFirst(*full, &info);
  if (find == -1) return "0";
  DataFileFindClose(find);
  return "1";
}

std::string MapEventIdFromName(const std::string& name) {
  auto it = gMap.eventNameIndex.find(name);
  return it == gMap.eventNameIndex.end() ? "-1" : Decimal(it->second);
}

std::string MapEventNameFromId(const std::string& argument) {
  const int32_t id = LeadingDecimalInteger(argument);
  const Game_Event* found = nullptr;
  for (const Game_Event& event : gMap.events)
    if (event.mapEvent.id == id) found = &event;  // the last one that matches
  return found ? found->mapEvent.name : kNotFound;
}

std::string CommonEventIdFromName(const std::string& name) {
  auto it = gCommonEventNameIndex.find(name);
  return it == gCommonEventNameIndex.end() ? "-1" : Decimal(it->second);
}

std::string PictureFileName(const std::string& argument) { return GetPictureName(LeadingDecimalInteger(argument)); }

std::string TileFileName(const std::string& argument) {
  const int32_t n = LeadingDecimalInteger(argument);
  if (n < 0 || static_cast<size_t>(n) >= gMap.tileSet.imageNames.size()) return kNotFound;
  return gMap.tileSet.imageNames[static_cast<size_t>(n)];
}

std::string GraphicWithOverlays(const Game_Character& character) {
  std::string text = character.graphicName;
  for (const std::string& overlay : character.overlayGraphics) text += "\n" + overlay;
  return text;
}

std::string MapEventFileName(Game_Interpreter& in, const std::string& argument) {
  const int32_t n = LeadingDecimalInteger(argument);
  if (n <= -2) {
    Game_Character* character = CharacterByNumber(in, n);
    return character ? GraphicWithOverlays(*character) : kNotFound;
  }
  if (n >= 0) {
    for (const Game_Event& event : gMap.events) {
      if (event.mapEvent.id != n) continue;
      if (event.tileGraphic >= 0) return "<TILE>" + Decimal(event.tileGraphic + 32);
      return GraphicWithOverlays(event);
    }
  }
  return kNotFound;
}

// The text the width queries measure: backslashes (written or as codes)
// count as one "X", escapes expanded, codes stripped.
std::string MeasuredText(Game_Interpreter& in, const std::string& text) {
  std::string t = ReplaceAll(text, "\\", "X");
  t = ReplaceAll(t, kBackslashCode, "X");
  return StripEscapes(ExpandForEvent(in, t));
}

std::string StringWidth(Game_Interpreter& in, const std::string& argument) {
  std::string t = ReplaceAll(ReplaceAll(MeasuredText(in, argument), "\r\n", ""), "\n", "");
  return Decimal(TextDisplayWidth(t));
}

// "<<CUT_STRING_WIDTH_COUNT=" width ">>" text: the text cut to the width.
// Without ">>" the query text itself is kept.
void CutToWidth(Run& run, const std::string& argument) {
  size_t close = run.src.find(">>");
  if (close == std::string::npos) return;
  const int32_t width = LeadingDecimalInteger(argument);
  std::string t = MeasuredText(run.in, run.src.substr(close + 2));
  // The width is an unsigned maximum: a negative one keeps the whole text.
  run.src = TruncateToDisplayWidth(t, static_cast<uint32_t>(width), false);
}

bool StartsWith(const std::string& text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

Next QueryOrReadTextFile(Run& run) {
  if (StartsWith(run.src, "<<")) {
    struct Query {
      std::string_view prefix;
      int32_t which;
    };
    static constexpr Query kQueries[] = {
        {"<<GET_SOUNDTIME>>", 0},
        {"<<GET_FILE_EXIST>>", 1},
        {"<<GET_MAPEVENT_ID_FROM_NAME>>", 2},
        {"<<GET_MAPEVENT_NAME_FROM_ID>>", 3},
        {"<<GET_COMMONEVENT_ID_FROM_NAME>>", 4},
        {"<<GET_FILENAME_FROM_PICTURE>>", 5},
        {"<<GET_TILE_FILENAME>>", 6},
        {"<<GET_MAPEV_FILENAME>>", 7},
        {"<<GET_STRING_WIDTH_COUNT>>", 8},
        {"<<CUT_STRING_WIDTH_COUNT=", 9},
    };
    for (const Query& query : kQueries) {
      if (!StartsWith(run.src, query.prefix)) continue;
      const std::string argument = run.src.substr(query.prefix.size());
      switch (query.which) {
        case 0: run.src = SoundTime(argument); break;
        case 1: run.src = FileExists(argument); break;
        case 2: run.src = MapEventIdFromName(argument); break;
        case 3: run.src = MapEventNameFromId(argument); break;
        case 4: run.src = CommonEventIdFromName(argument); break;
        case 5: run.src = PictureFileName(argument); break;
        case 6: run.src = TileFileName(argument); break;
        case 7: run.src = MapEventFileName(run.in, argument); break;
        case 8: run.src = StringWidth(run.in, argument); break;
        default: CutToWidth(run, argument); break;
      }
      return Next::Store;
    }
  }
  return ReadTextFile(run);
}

}  // namespace string_operation
