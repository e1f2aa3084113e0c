/*
 * Creates font handles on demand and caches them by face slot, outline width, anti-alias choice
 * and size. SetUpFonts reads the game's faces, language and font mode, picks a default face from a
 * per-language chain and resets the cache. Get returns a cached handle or creates one; it clears
 * the whole cache when too many handles have been created or creation fails, and falls back to the
 * default face. SetFontFace applies face requests made while running and records their outcome in
 * the game system, and ApplySavedFontFaces replays those requests after a load. Any face change
 * clears the cache, since cached handles keep the face they were made with.
 */
#include "presentation/font_cache.h"

#include <initializer_list>

#include "data/error_report.h"
#include "data/game_data/game_basic_data.h"
#include "platform/text/fonts.h"
#include "presentation/font_services.h"
#include "state/game_system.h"

FontCache gFontCache;
OwnedHandleList gIconHandles;
std::vector<int32_t> gIconWidths;
std::vector<int32_t> gIconHeights;
int32_t gTextScalePercent = 100;
int32_t gTextCodePage = 65001;

namespace {

constexpr int32_t kUtf8CharSet = 7;
constexpr size_t kClearedListSize = 200;
constexpr int32_t kGlyphCacheChars = 170;

struct FaceChain {
  std::initializer_list<const char*> faces;
  const char* lastResort;
};

// The default face by the language setting: the first installed face of
// the chain, else the last resort (taken without a test).
const FaceChain* ChainFor(int32_t language) {
  // Language 1 or below, negatives included, takes the first chain, and 2 to 7 take the others.
  // Any other value returns null, and the default face stays as it was.
  static const FaceChain kJapanese{{"Yu Gothic UI", "Meiryo"}, "MS Gothic"};
  static const FaceChain kKorean{{"Malgun Gothic", "Batang", "Gulim"}, "Malgun Gothic"};
  static const FaceChain kTraditional{{"Microsoft JhengHei", "微軟正黑體", "PMingLiu", "新細明體"},
                                      "Microsoft JhengHei"};
  static const FaceChain kSimplified{
      {"Microsoft YaHei", "黑体", "SimHei", "KaiTi", "楷体", "SimSun", "宋体", "SimSun-ExtB", "中易宋体"},
      "Microsoft YaHei"};
  static const FaceChain kEnglish{{"Tahoma", "Segoe UI", "Times New Roman", "MS Serif", "System"}, "Arial"};
  static const FaceChain kWestern{{"Segoe UI", "Times New Roman", "MS Serif"}, "Arial"};
  if (language <= 1) return &kJapanese;
  switch (language) {
    case 2: return &kKorean;
    case 3: return &kTraditional;
    case 4: return &kSimplified;
    case 5: return &kEnglish;
    case 6:
    case 7: return &kWestern;
    default: return nullptr;
  }
}

void ChooseDefaultFace(int32_t language) {
  const FaceChain* chain = ChainFor(language);
  if (chain == nullptr) return;
  if (language == 2) gTextCodePage = 949;
  bool first = true;
  // A later face replaces the current one only while the current one is not installed. The result
  // is therefore the first installed face of the chain, or the chain's last face if none is
  // installed, and that last face is tested again below. For example, with only the second face
  // installed, the second is picked.
  for (const char* face : chain->faces) {
    if (first) {
      gFontCache.defaultFace = face;
      first = false;
    } else if (PlatformIsFontInstalled(gFontCache.defaultFace, -1) == 0) {
      gFontCache.defaultFace = face;
    }
  }
  if (PlatformIsFontInstalled(gFontCache.defaultFace, -1) == 0) gFontCache.defaultFace = chain->lastResort;
}

}  // namespace

int32_t FontCache::Get(int32_t slot, int32_t size, int32_t thickness, int32_t outline, int32_t mode) {
  PlatformSetFontCacheCharCount(kGlyphCacheChars);
  // Modes 0 and 1 choose their own type pair. Any other mode takes the pair SetUpFonts set, then
  // the default anti-alias choice, which selects the list below.
  std::array<int32_t, 2> types = mode == 0   ? std::array<int32_t, 2>{0, 1}
                                 : mode == 1 ? std::array<int32_t, 2>{34, 35}
                                             : fontTypes;
  if (mode != 0 && mode != 1) mode = defaultAntiAlias;
  // Requests outside the table are kept inside it: a slot 0..3, an outline
  // width 0..9, an anti-alias list 0..1 and a size of at least 0.
  slot = slot < 0 || slot > 3 ? 0 : slot;
  outline = outline < 0 ? 0 : outline > kOutlineWidths - 1 ? kOutlineWidths - 1 : outline;
  mode = mode == 1 ? 1 : 0;
  size = size < 0 ? 0 : size;
  // Past the creation limit every list is reset before the lookup, so the handle is created again.
  if (createdCount > kCreationLimit) Clear();
  OwnedHandleList& list =
      handleLists[static_cast<size_t>(slot)][static_cast<size_t>(outline)][static_cast<size_t>(mode)];
  const auto at = static_cast<size_t>(size);
  // 0 marks an empty entry; a hit returns without creating anything.
  if (at < list.size() && list[at] != 0) return list[at];
  const int32_t type = outline == 0 ? types[0] : types[1];
  const auto create = [&](const std::string& face) {
    return PlatformCreateFont(face, size, thickness, type, charSets[static_cast<size_t>(slot)], outline, 0, -1);
  };
  int32_t font = create(faces[static_cast<size_t>(slot)]);
  // A handle below 1 is a failure: the cache is cleared and creation is tried once more. If that
  // also fails, an error is reported and the slot uses the default face from then on.
  if (font < 1) {
    Clear();
    font = create(faces[static_cast<size_t>(slot)]);
  }
  if (font < 1) {
    ReportError(1, faces[static_cast<size_t>(slot)], "This font was not generable.", "");
    faces[static_cast<size_t>(slot)] = defaultFace;
    font = create(defaultFace);
  }
  // The handle is stored at index size and counts towards the creation limit.
  list.set(at, font);
  ++createdCount;
  return font;
}

void FontCache::Clear() {
  createdCount = 0;
  for (auto& bySlot : handleLists)
    for (auto& byOutline : bySlot)
      for (auto& list : byOutline) list.assign(std::vector<int32_t>(kClearedListSize, 0));
}

void ClearFontCacheLists() {
  gFontCache = FontCache();
  gIconHandles.clear();
  gIconWidths.clear();
  gIconHeights.clear();
  gTextScalePercent = 100;
  gTextCodePage = 65001;
}

void SetUpFonts() {
  for (int32_t slot = 0; slot < 4; ++slot) gFontCache.faces[static_cast<size_t>(slot)] = gGameBasicData.FontFace(slot);
  PlatformSetDefaultFontSize(10);
  PlatformSetDefaultFontThickness(5);
  const int32_t language = gGameBasicData.Language() % 100;  // the sign of the byte kept
  ChooseDefaultFace(language);
  gTextCodePage = 65001;
  gGameSystem.fontFaceText = gFontCache.defaultFace;
  PlatformSetDefaultFont(gFontCache.defaultFace, kUtf8CharSet);
  for (int32_t slot = 0; slot < 4; ++slot) {
    if (gFontCache.faces[static_cast<size_t>(slot)].empty())
      gFontCache.faces[static_cast<size_t>(slot)] = gFontCache.defaultFace;
    gFontCache.charSets[static_cast<size_t>(slot)] = kUtf8CharSet;
  }
  gFontCache.Clear();
  gTextScalePercent = 100;
  // Mode 0 defaults to the anti-aliased types 34 and 35, and mode 1 to 0 and 1 without
  // anti-aliasing. Mode 2 doubles the text scale with types 0 and 1 and keeps the default
  // anti-alias choice. Other modes change nothing.
  switch (gGameBasicData.FontMode()) {
    case 0:
      gFontCache.fontTypes = {34, 35};
      gFontCache.defaultAntiAlias = 1;
      break;
    case 1:
      gFontCache.defaultAntiAlias = 0;
      gFontCache.fontTypes = {0, 1};
      break;
    case 2:
      gTextScalePercent = 200;
      gFontCache.fontTypes = {0, 1};
      break;
    default: break;
  }
}

void SetFontFace(int32_t slot, std::string face) {
  if (slot < 0 || slot >= FontCache::kSlots) return;
  const auto index = static_cast<size_t>(slot);
  gGameSystem.fontFaceRequests.resize(FontCache::kSlots);
  gGameSystem.fontSlotValues.resize(FontCache::kSlots, 0);
  gGameSystem.fontFaceRequests[index] = face;
  // An installed face is taken and marked 1; slot 4 sets the text face instead of a cache slot.
  if (!face.empty() && PlatformIsFontInstalled(face, kUtf8CharSet) != 0) {
    gGameSystem.fontSlotValues[index] = 1;
    (slot == 4 ? gGameSystem.fontFaceText : gFontCache.faces[index]) = face;
  } else {
    // Otherwise the slot goes back to the game's own face, or to the default face if that is
    // empty. It is marked -1 when a face was requested, or 0 when the request is empty.
    if (slot == 4) {
      gGameSystem.fontFaceText = gFontCache.defaultFace;
    } else {
      const std::string own = gGameBasicData.FontFace(slot);
      gFontCache.faces[index] = own.empty() ? gFontCache.defaultFace : own;
    }
    gGameSystem.fontSlotValues[index] = face.empty() ? 0 : -1;
  }
  // Cleared so that the next Get creates handles with the new faces.
  gFontCache.Clear();
}

// The services the saved-state code asks for.
void ClearFontCache() { gFontCache.Clear(); }

void RebuildFontsAfterLoad() {
  SetUpFonts();
  gFontCache.Clear();
  LoadIcons();
}

void ApplySavedFontFaces(const Game_System& system) {
  // The requests are copied first: SetFontFace writes them into the live
  // state, which may be `system` itself.
  const std::vector<std::string> requests = system.fontFaceRequests;
  // Only the first kSlots requests are replayed, and an empty request resets its slot.
  for (size_t slot = 0; slot < requests.size() && slot < FontCache::kSlots; ++slot)
    SetFontFace(static_cast<int32_t>(slot), requests[slot]);
}
