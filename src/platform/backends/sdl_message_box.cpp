/*
 * Turns a message box into bytes and back, decodes the end that comes back, and shows a box with
 * SDL. MakeSdlMessageBox normalises line breaks and records the owner's X window.
 * EncodeSdlMessageBox writes the buttons (4 bytes), the owner (8 bytes), then the caption and the
 * text, each with a 4-byte length, all little-endian. DecodeSdlMessageBox reads the fields back in
 * the same order through Fields. ShowSdlMessageBoxHere's end travels as a single 4-byte word.
 */
#include "platform/backends/sdl_message_box.h"

#include "platform/backends/sdl_library.h"
#include "platform/backends/x11_display.h"

namespace {

// CR LF and a lone CR each become one LF, so "a\r\nb\rc" gives "a\nb\nc"; the output is never
// longer than the input, hence the reserve.
std::string BoxLines(std::string_view text) {
  std::string lines;
  lines.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r') {
      lines.push_back(text[i]);
      continue;
    }
    lines.push_back('\n');
    if (i + 1 < text.size() && text[i + 1] == '\n') ++i;
  }
  return lines;
}

// Writes the low byte first and keeps only `size` bytes; 0x0102 with size 4 gives 02 01 00 00.
void PutNumber(std::string& bytes, uint64_t value, int size) {
  for (int i = 0; i < size; ++i) bytes.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// The 4-byte length comes first so that Fields::Text knows where the text ends.
void PutText(std::string& bytes, const std::string& text) {
  PutNumber(bytes, text.size(), 4);
  bytes += text;
}

// Reads the fields back in order; any read past the end fails them all.
class Fields {
 public:
  explicit Fields(std::string_view bytes) : bytes_(bytes) {}
  // On a short read this returns 0, and ok_ stays false, so every later read also fails.
  uint64_t Number(int size) {
    if (!Have(static_cast<size_t>(size))) return 0;
    uint64_t value = 0;
    for (int i = 0; i < size; ++i) value |= static_cast<uint64_t>(static_cast<uint8_t>(bytes_[at_ + i])) << (8 * i);
    at_ += static_cast<size_t>(size);
    return value;
  }
  std::string Text() {
    const uint64_t size = Number(4);
    if (!Have(size)) return std::string();
    std::string text(bytes_.substr(at_, size));
    at_ += size;
    return text;
  }
  // Trailing bytes also reject: the reads must consume every byte exactly.
  bool Whole() const { return ok_ && at_ == bytes_.size(); }

 private:
  bool Have(uint64_t size) {
    // Comparing with the remaining count rather than at_ + size keeps a huge length from wrapping.
    // at_ never passes the end, so the subtraction cannot underflow.
    ok_ = ok_ && size <= bytes_.size() - at_;
    return ok_;
  }
  std::string_view bytes_;
  size_t at_ = 0;
  bool ok_ = true;
};

// How an end travels: the button pressed, or one of these.
constexpr int32_t kClosedWithoutAButton = -1;
constexpr int32_t kNotShown = -2;

// A decoded box is rejected unless its buttons equal one of the three known values.
bool KnownButtons(uint64_t value) {
  for (const PlatformMessageBoxButtons buttons :
       {PlatformMessageBoxButtons::Ok, PlatformMessageBoxButtons::OkCancel, PlatformMessageBoxButtons::YesNo}) {
    if (value == static_cast<uint64_t>(buttons)) return true;
  }
  return false;
}

// The box's owner as SDL's window in this process, or null: SDL takes the X
// window in as a foreign one, which needs its display driver started.
SDL_Window* OwnerWindow(uint64_t x11Window) {
  // With no owner, the video subsystem is not started here.
  if (x11Window == 0) return nullptr;
  Sdl().SDL_SetHint(SDL_HINT_VIDEODRIVER, "x11");
  if (Sdl().SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
  return Sdl().SDL_CreateWindowFrom(reinterpret_cast<const void*>(static_cast<uintptr_t>(x11Window)));
}

}  // namespace

SdlMessageBox MakeSdlMessageBox(std::string_view text, std::string_view caption, PlatformMessageBoxButtons buttons,
                                SDL_Window* owner) {
  // The text is normalised before encoding, so the box's process receives lines that are already
  // LF-only.
  return SdlMessageBox{BoxLines(text), std::string(caption), buttons, X11WindowIdOf(owner)};
}

std::string EncodeSdlMessageBox(const SdlMessageBox& box) {
  std::string bytes;
  PutNumber(bytes, static_cast<uint64_t>(box.buttons), 4);
  PutNumber(bytes, box.ownerX11Window, 8);
  PutText(bytes, box.caption);
  PutText(bytes, box.text);
  return bytes;
}

std::optional<SdlMessageBox> DecodeSdlMessageBox(std::string_view bytes) {
  Fields fields(bytes);
  SdlMessageBox box;
  const uint64_t buttons = fields.Number(4);
  box.buttons = static_cast<PlatformMessageBoxButtons>(buttons);
  box.ownerX11Window = fields.Number(8);
  box.caption = fields.Text();
  box.text = fields.Text();
  // The checks come after all the reads; a failed read only leaves zeros or empty strings, which
  // are then discarded. For example, three extra bytes give none.
  if (!fields.Whole() || !KnownButtons(buttons)) return std::nullopt;
  return box;
}

std::string EncodeSdlMessageBoxEnd(const SdlMessageBoxEnd& end) {
  const int32_t word = !end.shown    ? kNotShown
                       : end.pressed ? static_cast<int32_t>(*end.pressed)
                                     : kClosedWithoutAButton;
  std::string bytes;
  // The cast keeps the two's-complement bits, so -1 travels as FF FF FF FF.
  PutNumber(bytes, static_cast<uint32_t>(word), 4);
  return bytes;
}

SdlMessageBoxEnd DecodeSdlMessageBoxEnd(std::string_view bytes) {
  Fields fields(bytes);
  // The cast back restores negatives: 0xFFFFFFFE reads as -2. A word of any other length, or an
  // unknown value, reads as not shown.
  const auto word = static_cast<int32_t>(fields.Number(4));
  if (!fields.Whole() || word == kNotShown) return SdlMessageBoxEnd{};
  if (word == kClosedWithoutAButton) return SdlMessageBoxEnd{true, std::nullopt};
  for (const PlatformMessageBoxAnswer known : {PlatformMessageBoxAnswer::Ok, PlatformMessageBoxAnswer::Cancel,
                                               PlatformMessageBoxAnswer::Yes, PlatformMessageBoxAnswer::No}) {
    if (word == static_cast<int32_t>(known)) return SdlMessageBoxEnd{true, known};
  }
  return SdlMessageBoxEnd{};
}

SdlMessageBoxEnd ShowSdlMessageBoxHere(const SdlMessageBox& box) {
  if (LoadSdl() == nullptr) return SdlMessageBoxEnd{};
  // Each button's id is its answer value, so the id that SDL reports maps straight back by a cast.
  // Two buttons at most are ever added.
  SDL_MessageBoxButtonData data[2];
  int count = 0;
  const auto add = [&](Uint32 flags, PlatformMessageBoxAnswer answer, const char* label) {
    data[count++] = {flags, static_cast<int>(answer), label};
  };
  switch (box.buttons) {
    case PlatformMessageBoxButtons::Ok:
      // A lone OK answers both the Return and the Escape key.
      add(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT,
          PlatformMessageBoxAnswer::Ok, "OK");
      break;
    case PlatformMessageBoxButtons::OkCancel:
      add(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, PlatformMessageBoxAnswer::Ok, "OK");
      add(SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, PlatformMessageBoxAnswer::Cancel, "Cancel");
      break;
    case PlatformMessageBoxButtons::YesNo:
      add(SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, PlatformMessageBoxAnswer::Yes, "Yes");
      add(SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, PlatformMessageBoxAnswer::No, "No");
      break;
  }
  const SDL_MessageBoxData shown{SDL_MESSAGEBOX_INFORMATION,
                                 OwnerWindow(box.ownerX11Window),
                                 box.caption.c_str(),
                                 box.text.c_str(),
                                 count,
                                 data,
                                 nullptr};
  // SDL gives -1 for a box closed without a button.
  int pressed = -1;
  // A non-zero result from SDL means the box failed, so it counts as not shown.
  if (Sdl().SDL_ShowMessageBox(&shown, &pressed) != 0) return SdlMessageBoxEnd{};
  if (pressed < 0) return SdlMessageBoxEnd{true, std::nullopt};
  return SdlMessageBoxEnd{true, static_cast<PlatformMessageBoxAnswer>(pressed)};
}
