// Operation 5 of the string operation command without a query: a text file
// of the game folder (or of an archive) read into the source text, in UTF-8
// or the game's code page.
#include <cstring>
#include <optional>
#include <string>

#include "data/files/event_paths.h"
#include "data/game_data/game_basic_data.h"
#include "data/text/char_codes.h"
#include "data/text/text_code_escapes.h"
#include "data/text/text_utils.h"
#include "interpreter/commands/string_operation.h"

namespace string_operation {
namespace {

// A text file larger than this is read up to its last whole character
// within the limit.
constexpr size_t kMaxTextFileBytes = size_t{64} << 20;

const std::string kUtf8Signature("\xEF\xBB\xBF", 3);

bool StartsWith(const std::string& text, std::string_view prefix) {
  return text.size() >= prefix.size() && text.compare(0, prefix.size(), prefix) == 0;
}

// The byte length of the character whose first byte is `b` in the code page.
size_t FullCharacterLength(int32_t codePage, uint8_t b) {
  switch (codePage) {
    case kUtf8CodePage:
      if (b >= 0xC2 && b <= 0xDF) return 2;
      if (b >= 0xE0 && b <= 0xEF) return 3;
      if (b >= 0xF0 && b <= 0xF4) return 4;
      return 1;
    case 932: return ((b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC)) ? 2 : 1;
    case 936:
    case 949:
    case 950: return (b >= 0x81 && b <= 0xFE) ? 2 : 1;
    default: return 1;
  }
}

// Drops a last character that the read limit cut in two.
void CutToWholeCharacters(std::string& text, int32_t codePage) {
  size_t at = 0;
  while (at < text.size()) {
    size_t n = FullCharacterLength(codePage, static_cast<uint8_t>(text[at]));
    if (at + n > text.size()) {
      text.resize(at);
      return;
    }
    at += n;
  }
}

int32_t GameCodePage() {
  int32_t codePage = CodePageFromLocaleName(GameLocaleName());
  return codePage == 0 ? kDefaultCodePage : codePage;
}

}  // namespace

Next ReadTextFile(Run& run) {
  const std::string name = TextCodesToEscapes(run.src);
  if (HasDriveOrParentStep(name)) {
    ReportAbsoluteOrParentPath();
    return Next::End;
  }
  std::optional<std::string> path = ResolveEventPath(name);
  if (!path) return Next::End;

  std::string text;
  bool truncated = false;
  if (!ReadWholeFile(*path, kMaxTextFileBytes, text, truncated)) {
    run.src = "<NoFile>";
    return Next::Store;
  }
  // The text ends at the first NUL byte, whatever follows.
  text.resize(std::strlen(text.c_str()));
  // A cut file ends at its last whole character in the encoding it is read in.
  const std::string raw = text;
  if (truncated) CutToWholeCharacters(text, kUtf8CodePage);

  bool codePage = run.encodingMode == 2 || (run.encodingMode == 0 && !IsValidUtf8(text.c_str()));
  if ((!StartsWith(text, kUtf8Signature) && codePage) || gGameBasicData.utf8 == 0) {
    text = raw;
    if (truncated) CutToWholeCharacters(text, GameCodePage());
    text = CodePageToUtf8(text, nullptr, GameLocaleName());
  }
  if (StartsWith(text, kUtf8Signature)) text.erase(0, kUtf8Signature.size());
  run.src = text;
  return Next::Store;
}

}  // namespace string_operation
