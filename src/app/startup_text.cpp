/*
 * Turns start-up inputs into plain values. It cuts the command words on UTF-8 boundaries, rejoins
 * the arguments into one quoted line and reads the switches. It also names the system language
 * from locale variables, snaps the screen size and builds the window titles.
 * CutAtCharacterBoundary serves both the word limits here and ProbeGameData's key and extension.
 * The titles read gSoftModeFlag and the basic data's title at the time of the call.
 */
#include "app/startup_text.h"

#include <algorithm>
#include <array>
#include <cstdlib>

#include "app/program_globals.h"
#include "catalogue/message_catalogue.h"
#include "data/game_data/game_basic_data.h"
#include "data/text/text_utils.h"

// Example: "aé" is the bytes 61 C3 A9. Cut to 2 bytes, text[2] is the continuation byte A9, so end
// steps back to 1 and the result is "a".
std::string CutAtCharacterBoundary(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return std::string(text);
  size_t end = maxBytes;
  // Step back over continuation bytes to the lead byte of the cut character.
  while (end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end));
}

std::vector<std::string> CommandWordsFromArguments(const std::vector<std::string>& arguments) {
  std::vector<std::string> words;
  // Arguments past the 40th are dropped, not joined to the last word.
  for (size_t i = 0; i < arguments.size() && i < kMaxCommandWords; ++i) {
    words.push_back(CutAtCharacterBoundary(arguments[i], kMaxCommandWordBytes));
  }
  return words;
}

std::string JoinCommandLine(const std::vector<std::string>& arguments) {
  std::string line;
  for (const std::string& word : arguments) {
    if (!line.empty()) line.push_back(' ');
    // Only empty words and words with blanks, tabs or quotes are quoted, and only quotes are
    // escaped: say "hi" becomes "say \"hi\"".
    const bool quote = word.empty() || word.find_first_of(" \t\"") != std::string::npos;
    if (!quote) {
      line += word;
      continue;
    }
    line.push_back('"');
    for (char c : word) {
      if (c == '"') line.push_back('\\');
      line.push_back(c);
    }
    line.push_back('"');
  }
  return line;
}

CommandLineOptions ReadCommandWords(const std::vector<std::string>& words) {
  CommandLineOptions options;
  const size_t count = std::min(words.size(), kMaxCommandWords);
  for (size_t i = 0; i < count; ++i) {
    const std::string& word = words[i];
    // An empty word ends the reading, so switches after it are ignored.
    if (word.empty()) break;
    if (word == "Test_Of_Main") {
      options.testPlay = 1;
    } else if (word == "Use_Debug_Window") {
      options.useDebugWindow = 1;
    } else if (word == "-f") {
      // The next word names the data folder and is not read as a switch;
      // "-f" as the last word names the empty folder.
      options.dataFolderNamed = true;
      // For example, "-f MyData" gives "MyData/".
      options.dataFolderName = (i + 1 < count ? words[i + 1] : std::string()) + "/";
      ++i;
    }
  }
  return options;
}

std::string SystemLanguageName() {
  std::string locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(name);
    // The first variable that is set and non-empty wins, so LC_ALL overrides LANG.
    if (value && *value) {
      locale = value;
      break;
    }
  }
  // The language code is what precedes the first "_", "." or "@": "ja_JP.UTF-8" gives "ja".
  const std::string language = locale.substr(0, locale.find_first_of("_.@"));
  static const std::array<std::pair<const char*, const char*>, 9> kNames = {{
      {"ja", "Japanese"},
      {"en", "English"},
      {"ko", "Korean"},
      {"zh", "Chinese"},
      {"fr", "French"},
      {"de", "German"},
      {"es", "Spanish"},
      {"it", "Italian"},
      {"pt", "Portuguese"},
  }};
  for (const auto& [code, name] : kNames) {
    if (language == code) return name;
  }
  // "C", "POSIX" and an unset locale are the system's default language.
  if (language.empty() || language == "C" || language == "POSIX") return "English";
  // A code not in the table comes back as it is: "ru_RU.UTF-8" gives "ru".
  return language;
}

ScreenSize ChooseScreenSize(int32_t width, int32_t height, bool snap) {
  static constexpr std::array<std::array<int32_t, 2>, 11> kStandardSizes = {{
      {320, 240},
      {640, 480},
      {800, 600},
      {848, 480},
      {854, 480},
      {960, 720},
      {960, 540},
      {1024, 768},
      {1024, 576},
      {1280, 960},
      {1280, 720},
  }};
  ScreenSize size;
  size.width = width;
  size.height = height;
  if (snap) {
    int64_t best = -1;
    for (const auto& [w, h] : kStandardSizes) {
      // The distance is the sum of both differences. For example, 900 x 500 is 66 from 854 x 480
      // and 72 from 848 x 480, so snapping picks 854 x 480.
      const int64_t distance =
          std::llabs(static_cast<int64_t>(w) - width) + std::llabs(static_cast<int64_t>(h) - height);
      if (best < 0 || distance < best) {  // the earlier size wins a tie
        best = distance;
        size.width = w;
        size.height = h;
      }
    }
  }
  // Only 320 x 240, snapped or given exactly, is doubled, drawing on 640 x 480.
  size.scale = (size.width == 320 && size.height == 240) ? 2 : 1;
  size.drawWidth = size.width * size.scale;
  size.drawHeight = size.height * size.scale;
  return size;
}

std::string StartupTitleText(int32_t stage) {
  const std::string soft = gSoftModeFlag >= 1 ? GetMessageText("【ソフトウェアモード】") : std::string();
  if (stage < 0) {
    std::string title = GetMessageText("<TITLE><TITLE_PLUS>　 <SOFT>　 F4:画面変更 / F8:情報変更");
    title = ReplaceAll(title, "<TITLE>", gGameBasicData.Title());
    title = ReplaceAll(title, "<TITLE_PLUS>", gGameBasicData.TitleAddition());
    // The title line leaves <SOFT> empty; the soft-mode text appears only in the gauge titles.
    return ReplaceAll(title, "<SOFT>", "");
  }
  // Stages above 4 show a full gauge; stage 2 gives two filled squares followed by two empty ones.
  const int32_t filled = std::clamp(stage, 0, 4);
  std::string gauge;
  for (int32_t i = 0; i < filled; ++i) gauge += GetMessageText("■ ");
  for (int32_t i = filled; i < 4; ++i) gauge += GetMessageText("□ ");
  std::string title = GetMessageText("起動中です、初期化処理を行っています") + " <GUAGE>" + "  <SOFT>";
  title = ReplaceAll(title, "<GUAGE>", gauge);
  return ReplaceAll(title, "<SOFT>", soft);
}
