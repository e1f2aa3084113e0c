// Text escapes and internal text codes over arbitrary texts: the escape
// scanner, the expander (values-only and full, with the "@" line), the old
// code upgrade, codes back to escapes, the backslash decoding, and the text
// block's measuring and drawing passes over the expanded text and the raw
// bytes (damaged codes, cut characters, ruby and image names to the end).
//
// Input: byte 0 bit 0 values-only, bit 1 the "@" line, bit 2 wrap; the
// rest is the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "data/game_data/game_basic_data.h"
#include "data/text/text_code_escapes.h"
#include "data/text/text_code_upgrade.h"
#include "platform/platform.h"
#include "presentation/font_cache.h"
#include "presentation/text_block.h"
#include "presentation/text_escape_scan.h"
#include "presentation/text_escapes.h"
#include "state/game_system.h"
#include "state/game_variables.h"
#include "state/run_state.h"

namespace {

bool Setup() {
  ResetRunState();  // no game running: reports stay silent
  RebuildGameSystem();
  RebuildGameVariables();
  SetStringVariable(3000001, nullptr, "\\v[\\s[1]]\\c[");
  PlatformSetScreenMode(320, 240);
  gGameBasicData.settings.assign(GameBasicData::kSettingCount, 0);
  gGameBasicData.strings.assign(10, "");
  SetUpFonts();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const bool ready = Setup();
  (void)ready;
  if (size < 1) return 0;
  const std::string text(reinterpret_cast<const char*>(data) + 1, size - 1);

  std::vector<int32_t> tokens;
  std::vector<size_t> positions;
  ScanTextEscapes(text, tokens, positions, data[0] & 1);
  for (size_t i = 1; i < positions.size(); ++i)
    if (positions[i] <= positions[i - 1] || positions[i] >= text.size()) __builtin_trap();

  TextEscapeOptions options;
  options.valuesOnly = data[0] & 1;
  options.atPrefix = (data[0] >> 1) & 1;
  options.wrap = (data[0] >> 2) & 1;
  options.mapEvent = 3;
  options.commonEvent = 2;
  const std::string expanded = ExpandTextEscapes(options, text);

  (void)UpgradeOldTextCodes(text);
  (void)TextCodesToEscapes(text);
  (void)TextCodesToEscapes(expanded);
  (void)DecodeBackslashCodes(expanded);

  for (const std::string* laidOut : {&expanded, &text}) {
    TextBlock block;
    block.pendingText = *laidOut;
    block.showAtOnce = 1;
    int32_t width = 0;
    int32_t height = 0;
    block.Measure(&width, &height);
    block.Draw(1, 0.0, 1.0, 1.0);
  }
  return 0;
}
