// Face names to font files through fontconfig. Windows face names that games
// ask for map to installed faces; private fonts of the game folder join as
// application fonts.
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <map>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

#include "platform/text/font_internal.h"
#include "platform/text/fonts.h"

namespace {

struct FaceAlias {
  const char* windowsName;
  const char* targets;  // families tried in order, separated by '|'
};

// The one table of Windows faces that games ask for (also by their
// Japanese-written names) and the installed faces they become: MS Gothic
// and Mincho the IPA faces, Meiryo, Yu Gothic and the other CJK faces Noto
// CJK, Arial, Times New Roman and Courier New the Liberation faces, other
// Latin interface faces DejaVu. A name that maps to an installed face
// counts as installed (PlatformIsFontInstalled), as the standard faces of
// the system the games were made for always are.
constexpr const char* kGothic = "IPAGothic|Noto Sans CJK JP|VL Gothic";
constexpr const char* kPGothic = "IPAPGothic|IPAGothic|Noto Sans CJK JP";
constexpr const char* kMincho = "IPAMincho|Noto Serif CJK JP|IPAGothic";
constexpr const char* kPMincho = "IPAPMincho|IPAMincho|Noto Serif CJK JP";
constexpr const char* kJapaneseSans = "Noto Sans CJK JP|IPAGothic|VL Gothic";
constexpr const char* kJapaneseSerif = "Noto Serif CJK JP|IPAMincho|Noto Sans CJK JP";
constexpr FaceAlias kAliases[] = {
    {"ＭＳ ゴシック", kGothic},
    {"MS Gothic", kGothic},
    {"ＭＳ Ｐゴシック", kPGothic},
    {"MS PGothic", kPGothic},
    {"MS UI Gothic", kPGothic},
    {"ＭＳ 明朝", kMincho},
    {"MS Mincho", kMincho},
    {"ＭＳ Ｐ明朝", kPMincho},
    {"MS PMincho", kPMincho},
    {"メイリオ", kJapaneseSans},
    {"Meiryo", kJapaneseSans},
    {"Meiryo UI", kJapaneseSans},
    {"Yu Gothic", kJapaneseSans},
    {"Yu Gothic UI", kJapaneseSans},
    {"游ゴシック", kJapaneseSans},
    {"Yu Mincho", kJapaneseSerif},
    {"游明朝", kJapaneseSerif},
    {"Malgun Gothic", "Noto Sans CJK KR|Noto Sans CJK JP"},
    {"맑은 고딕", "Noto Sans CJK KR|Noto Sans CJK JP"},
    {"Gulim", "Noto Sans CJK KR|Noto Sans CJK JP"},
    {"Batang", "Noto Serif CJK KR|Noto Sans CJK KR"},
    {"Microsoft JhengHei", "Noto Sans CJK TC|Noto Sans CJK JP"},
    {"微軟正黑體", "Noto Sans CJK TC|Noto Sans CJK JP"},
    {"PMingLiu", "Noto Serif CJK TC|Noto Sans CJK TC"},
    {"新細明體", "Noto Serif CJK TC|Noto Sans CJK TC"},
    {"Microsoft YaHei", "Noto Sans CJK SC|Noto Sans CJK JP"},
    {"微软雅黑", "Noto Sans CJK SC|Noto Sans CJK JP"},
    {"SimHei", "Noto Sans CJK SC|Noto Sans CJK JP"},
    {"黑体", "Noto Sans CJK SC|Noto Sans CJK JP"},
    {"KaiTi", "Noto Serif CJK SC|Noto Sans CJK SC"},
    {"楷体", "Noto Serif CJK SC|Noto Sans CJK SC"},
    {"SimSun", "Noto Serif CJK SC|Noto Sans CJK SC"},
    {"宋体", "Noto Serif CJK SC|Noto Sans CJK SC"},
    {"SimSun-ExtB", "Noto Serif CJK SC|Noto Sans CJK SC"},
    {"中易宋体", "Noto Serif CJK SC|Noto Sans CJK SC"},
    {"Arial", "Liberation Sans|DejaVu Sans"},
    {"Times New Roman", "Liberation Serif|DejaVu Serif"},
    {"Courier New", "Liberation Mono|DejaVu Sans Mono"},
    {"Tahoma", "DejaVu Sans|Liberation Sans"},
    {"Segoe UI", "DejaVu Sans|Liberation Sans"},
    {"Verdana", "DejaVu Sans|Liberation Sans"},
};

std::string FoldCase(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

std::vector<std::string> Split(const char* list) {
  std::vector<std::string> out;
  std::string cur;
  for (const char* p = list; *p; ++p) {
    if (*p == '|') {
      out.push_back(cur);
      cur.clear();
    } else {
      cur += *p;
    }
  }
  out.push_back(cur);
  return out;
}

struct FaceState {
  std::mutex mutex;
  bool initialised = false;
  // fontconfig's set-up (its configuration files and font caches), begun
  // ahead of the first look-up by PlatformStartFontSetUp.
  std::thread setUp;
  std::vector<std::string> privateFonts;
  std::map<std::string, FontFaceFile> cache;  // folded name -> file ("" when none)

  // A program that ends before its first look-up waits for the set-up.
  ~FaceState() {
    if (setUp.joinable()) setUp.join();
  }
};

FaceState& Faces() {
  static FaceState state;
  return state;
}

// With the state's mutex held: no fontconfig call comes before the set-up
// has ended (joining the thread orders everything it did before what
// follows).
void EnsureInit(FaceState& f) {
  if (f.initialised) return;
  if (f.setUp.joinable()) {
    f.setUp.join();
  } else {
    FcInit();
  }
  f.initialised = true;
}

// The installed font whose family is exactly `family` (case folded).
bool MatchFamily(const std::string& family, FontFaceFile& out) {
  FcPattern* pattern = FcPatternCreate();
  FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  FcPattern* match = FcFontMatch(nullptr, pattern, &result);
  FcPatternDestroy(pattern);
  if (!match) return false;
  bool found = false;
  const std::string want = FoldCase(family);
  FcChar8* name = nullptr;
  for (int i = 0; FcPatternGetString(match, FC_FAMILY, i, &name) == FcResultMatch; ++i) {
    if (FoldCase(reinterpret_cast<const char*>(name)) == want) {
      found = true;
      break;
    }
  }
  if (found) {
    FcChar8* file = nullptr;
    int index = 0;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      out.path = reinterpret_cast<const char*>(file);
      out.index = index;
      out.family = family;
    } else {
      found = false;
    }
  }
  FcPatternDestroy(match);
  return found;
}

FontFaceFile ResolveLocked(FaceState& f, std::string_view face) {
  EnsureInit(f);
  std::string key = FoldCase(face);
  auto it = f.cache.find(key);
  if (it != f.cache.end()) return it->second;
  FontFaceFile file;
  std::string name(face);
  if (!name.empty() && name[0] == '@') name.erase(0, 1);  // vertical-writing prefix
  if (!MatchFamily(name, file)) {
    for (const auto& alias : kAliases) {
      if (FoldCase(alias.windowsName) != FoldCase(name)) continue;
      for (const auto& target : Split(alias.targets))
        if (MatchFamily(target, file)) break;
      break;
    }
  }
  f.cache[key] = file;
  return file;
}

}  // namespace

void PlatformStartFontSetUp() {
  auto& f = Faces();
  std::lock_guard lock(f.mutex);
  if (f.initialised || f.setUp.joinable()) return;
  try {
    f.setUp = std::thread([] { FcInit(); });
  } catch (const std::system_error&) {
    // No thread to be had: the first look-up sets fontconfig up itself.
  }
}

FontFaceFile ResolveFontFace(std::string_view face) {
  auto& f = Faces();
  std::lock_guard lock(f.mutex);
  return ResolveLocked(f, face);
}

FontFaceFile FallbackFontFace() {
  auto& f = Faces();
  std::lock_guard lock(f.mutex);
  for (const auto& target : Split(kJapaneseSans)) {
    FontFaceFile file = ResolveLocked(f, target);
    if (!file.path.empty()) return file;
  }
  // Anything that covers Japanese.
  EnsureInit(f);
  FontFaceFile file;
  FcPattern* pattern = FcNameParse(reinterpret_cast<const FcChar8*>("sans-serif:lang=ja"));
  FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
  FcDefaultSubstitute(pattern);
  FcResult result;
  if (FcPattern* match = FcFontMatch(nullptr, pattern, &result)) {
    FcChar8* path = nullptr;
    if (FcPatternGetString(match, FC_FILE, 0, &path) == FcResultMatch) {
      file.path = reinterpret_cast<const char*>(path);
      FcPatternGetInteger(match, FC_INDEX, 0, &file.index);
      file.family = "fallback";
    }
    FcPatternDestroy(match);
  }
  FcPatternDestroy(pattern);
  return file;
}

int32_t PlatformIsFontInstalled(std::string_view faceUtf8, int32_t) {
  if (faceUtf8.empty()) return 0;
  return ResolveFontFace(faceUtf8).path.empty() ? 0 : 1;
}

std::string PlatformResolveFontFamily(std::string_view faceUtf8) { return ResolveFontFace(faceUtf8).family; }

int32_t PlatformAddPrivateFont(std::string_view pathUtf8) {
  auto& f = Faces();
  std::lock_guard lock(f.mutex);
  EnsureInit(f);
  std::string path(pathUtf8);
  if (!FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str()))) return -1;
  f.privateFonts.push_back(path);
  f.cache.clear();  // names may resolve differently now
  return 0;
}

int32_t PlatformRemovePrivateFont(std::string_view pathUtf8) {
  auto& f = Faces();
  std::lock_guard lock(f.mutex);
  auto it = std::find(f.privateFonts.begin(), f.privateFonts.end(), std::string(pathUtf8));
  if (it == f.privateFonts.end()) return -1;
  f.privateFonts.erase(it);
  // fontconfig can only drop every application font: add back the others.
  FcConfigAppFontClear(nullptr);
  for (const auto& path : f.privateFonts)
    FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str()));
  f.cache.clear();
  return 0;
}
