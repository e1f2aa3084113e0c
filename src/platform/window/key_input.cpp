/*
 * Keeps text-input fields as platform handles and edits the one active field from the keyboard
 * state and typed text that the device layer gathers. PlatformActivateKeyInput marks a field
 * active and copies the current keys into a snapshot. ServeKeyInputs runs once per message pump.
 * It inserts typed text, applies an edit key only on a fresh press (down now, up in the snapshot),
 * then clears the typed text and takes a new snapshot. A field's state moves from typing to
 * confirmed or cancelled, and only a typing field is edited. PlatformDrawKeyInput lays out the
 * text before the caret, any composition, the caret and the rest, in colours shared by all fields.
 */
#include "platform/window/key_input.h"

#include <algorithm>
#include <memory>
#include <mutex>

#include "platform/backends/backend.h"
#include "platform/platform.h"
#include "platform/render/graphics.h"
#include "platform/text/fonts.h"
#include "platform/window/devices.h"
#include "platform/window/window.h"

namespace {

// DirectInput codes of the editing keys.
constexpr int kEsc = 1, kBackspace = 14, kEnter = 28, kLeftCtrl = 29, kV = 47, kPadEnter = 156, kRightCtrl = 157,
              kHome = 199, kLeft = 203, kRight = 205, kEnd = 207, kDelete = 211;

// One field's settings and contents. `text` is UTF-8, and `caret` is a byte offset into it that
// the edit code moves only by whole characters.
struct KeyInputField : PlatformHandleRecord {
  int32_t maxLength = 0;
  bool cancelAllowed = false, singleByteOnly = false, digitsOnly = false, doubleByteOnly = false, multiLine = false;
  std::string text;
  size_t caret = 0;
  // Set back to typing on every activation, so a confirmed or cancelled field can be reused.
  int32_t state = kKeyInputTyping;
  std::string Dump() const override { return "KeyInput \"" + text + "\""; }
};

// State shared by all fields: the handle that has the keyboard (-1 for none), the key snapshot,
// and the colour slots.
struct KeyInputs {
  int32_t active = -1;
  // Keys as they stood at activation or at the end of the previous serve. A key counts as pressed
  // only when it is down now and 0 here, so holding a key acts once.
  std::array<uint8_t, 256> lastKeys{};
  std::array<uint32_t, kKeyInputColourSlots> colours{};
  // False until PlatformSetKeyInputColors runs; until then drawing uses white text and caret and
  // an edge of 0.
  bool coloursSet = false;
};

KeyInputs& Inputs() {
  static KeyInputs inputs;
  return inputs;
}

// Registers the handle kind once, whichever caller gets here first; PlatformMakeKeyInput calls it
// before adding a handle.
void Register() {
  static std::once_flag once;
  std::call_once(once, [] { PlatformRegisterHandleType(kPlatformKeyInputKind, "KeyInput", 256); });
}

// Callers treat a nullptr result as a bad handle and return -1 or an empty value.
KeyInputField* Field(int32_t handle) { return PlatformGetHandleRecordAs<KeyInputField>(handle, kPlatformKeyInputKind); }

// Gives the byte length of the UTF-8 character at `at` from its lead byte; for example, 0xE3 gives
// 3. A stray continuation byte counts as 1. The result is clipped to the bytes left, so a cut-off
// sequence never reads past the end. `at` must be below text.size().
size_t CharBytes(std::string_view text, size_t at) {
  const auto lead = static_cast<uint8_t>(text[at]);
  size_t n = lead < 0x80 ? 1 : lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
  return std::min(n, text.size() - at);
}

// Steps back from `at` over continuation bytes (10xxxxxx) to the start of the character before it.
// With a 3-byte character at bytes 0..2 and at = 3, it returns 0; at 0 it stays 0.
size_t PreviousCharStart(const std::string& text, size_t at) {
  if (at == 0) return 0;
  size_t p = at - 1;
  while (p > 0 && (static_cast<uint8_t>(text[p]) & 0xC0) == 0x80) --p;
  return p;
}

// Filters one character by the field's flags. Control characters and DEL pass only as a line feed
// in a multi-line field. digitsOnly lets '-' through here, and Insert limits it to the start.
bool Accepts(const KeyInputField& f, std::string_view ch) {
  const auto lead = static_cast<uint8_t>(ch[0]);
  if (lead < 0x20 || lead == 0x7F) return f.multiLine && ch == "\n";
  if (f.singleByteOnly && lead >= 0x80) return false;
  if (f.doubleByteOnly && lead < 0x80) return false;
  if (f.digitsOnly && !(ch[0] >= '0' && ch[0] <= '9') && ch != "-") return false;
  return true;
}

// Inserts the characters of `typed` the field takes at the caret, as far as
// its length allows.
void Insert(KeyInputField& f, std::string_view typed) {
  // Walks `typed` one character at a time. A rejected character is skipped, and the walk goes on.
  for (size_t at = 0; at < typed.size();) {
    const size_t n = CharBytes(typed, at);
    const std::string_view ch = typed.substr(at, n);
    at += n;
    if (!Accepts(f, ch)) continue;
    // A minus goes in only when the caret is at the start of the text.
    if (f.digitsOnly && ch == "-" && f.caret != 0) continue;
    // The first character that would go past maxLength bytes ends the insertion, and the rest of
    // `typed` is dropped. With maxLength 4, "ab" held and "cあ" typed, the result is "abc", since あ
    // needs 3 more bytes.
    if (f.text.size() + ch.size() > static_cast<size_t>(std::max(0, f.maxLength))) break;
    f.text.insert(f.caret, ch);
    f.caret += ch.size();
  }
}

// Keeps the longest prefix of whole characters within maxLength bytes; a negative length keeps
// nothing. "aあb" with 3 keeps "a", since あ would end at byte 4.
std::string CutToLength(std::string_view text, int32_t maxLength) {
  size_t end = 0;
  while (end < text.size()) {
    const size_t n = CharBytes(text, end);
    if (end + n > static_cast<size_t>(std::max(0, maxLength))) break;
    end += n;
  }
  return std::string(text.substr(0, end));
}

}  // namespace

// Clamps the length to at least 0 and turns each non-zero flag argument into true. The field
// starts empty with the caret at 0 in the typing state, and it is not served until activated.
int32_t PlatformMakeKeyInput(int32_t maxLength, int32_t cancelAllowed, int32_t singleByteOnly, int32_t digitsOnly,
                             int32_t doubleByteOnly, int32_t multiLine) {
  Register();
  auto field = std::make_unique<KeyInputField>();
  field->maxLength = std::max(0, maxLength);
  field->cancelAllowed = cancelAllowed != 0;
  field->singleByteOnly = singleByteOnly != 0;
  field->digitsOnly = digitsOnly != 0;
  field->doubleByteOnly = doubleByteOnly != 0;
  field->multiLine = multiLine != 0;
  return PlatformAddHandle(kPlatformKeyInputKind, std::move(field));
}

// Makes this field the only one served; a field active before simply stops receiving input.
// Returns -1 for a bad handle.
int32_t PlatformActivateKeyInput(int32_t handle) {
  KeyInputField* f = Field(handle);
  if (f == nullptr) return -1;
  f->state = kKeyInputTyping;
  KeyInputs& inputs = Inputs();
  inputs.active = handle;
  // Keys already down and text typed before the field was active belong to
  // nothing: the field starts from this moment.
  DeviceState& d = Devices();
  std::copy(std::begin(d.keys), std::end(d.keys), inputs.lastKeys.begin());
  d.typedText.clear();
  d.composition.clear();
  PlatformGetBackend().SetTextInputActive(true);
  return 0;
}

int32_t PlatformSetKeyInputText(std::string_view textUtf8, int32_t handle) {
  KeyInputField* f = Field(handle);
  if (f == nullptr) return -1;
  // Cuts the text to whole characters within maxLength and puts the caret at the end; the state is
  // left unchanged.
  f->text = CutToLength(textUtf8, f->maxLength);
  f->caret = f->text.size();
  return 0;
}

int32_t PlatformGetKeyInputState(int32_t handle) {
  const KeyInputField* f = Field(handle);
  return f == nullptr ? -1 : f->state;
}

std::string PlatformGetKeyInputText(int32_t handle) {
  const KeyInputField* f = Field(handle);
  return f == nullptr ? std::string() : f->text;
}

// Deleting the active field also clears `active` and turns text input off before the handle is
// closed.
int32_t PlatformDeleteKeyInput(int32_t handle) {
  if (Field(handle) == nullptr) return -1;
  KeyInputs& inputs = Inputs();
  if (inputs.active == handle) {
    inputs.active = -1;
    PlatformGetBackend().SetTextInputActive(false);
  }
  return PlatformCloseHandle(handle);
}

int32_t PlatformSetUseInputMethod(int32_t use) {
  Devices().inputMethodAllowed = use != 0;
  return 0;
}

// A slot given as -1 keeps its value. Any call, even one with every slot -1, switches drawing from
// the white defaults to the slots, and slots never set are 0.
int32_t PlatformSetKeyInputColors(const std::array<int64_t, kKeyInputColourSlots>& colours) {
  KeyInputs& inputs = Inputs();
  for (size_t i = 0; i < colours.size(); ++i)
    if (colours[i] != -1) inputs.colours[i] = static_cast<uint32_t>(colours[i]);
  inputs.coloursSet = true;
  return 0;
}

// Draws left to right: the text before the caret, the composition (active field only), a 2-pixel
// caret, then the rest at pen + 2. The rest shifts 2 pixels whether or not the caret shows. The
// line height is the default font's size, at least 1.
int32_t PlatformDrawKeyInput(int32_t x, int32_t y, int32_t handle, int32_t drawComposition) {
  const KeyInputField* f = Field(handle);
  if (f == nullptr) return -1;
  const KeyInputs& inputs = Inputs();
  const uint32_t white = PlatformGetColorCode(255, 255, 255);
  const uint32_t textColour = inputs.coloursSet ? inputs.colours[0] : white;
  const uint32_t caretColour = inputs.coloursSet ? inputs.colours[1] : white;
  const uint32_t edge = inputs.coloursSet ? inputs.colours[7] : 0;
  const int32_t font = PlatformGetDefaultFontHandle();
  const int32_t height = std::max(1, PlatformGetFontSize(font));
  const std::string before = f->text.substr(0, f->caret);
  const std::string after = f->text.substr(f->caret);
  int32_t pen = x;
  PlatformDrawTextWithFont(pen, y, before.c_str(), textColour, font, edge);
  pen += std::max(0, PlatformGetTextWidthWithFont(before.c_str(), -1, font));
  const std::string& composition = Devices().composition;
  if (drawComposition && inputs.active == handle && !composition.empty()) {
    const int32_t w = std::max(0, PlatformGetTextWidthWithFont(composition.c_str(), -1, font));
    // The composition background is filled only once colours are set. Its underline is the line's
    // bottom pixel row, in slot 4 or white.
    if (inputs.coloursSet) PlatformDrawBox(pen, y, pen + w, y + height, inputs.colours[2], 1);
    PlatformDrawTextWithFont(pen, y, composition.c_str(), textColour, font, edge);
    PlatformDrawBox(pen, y + height - 1, pen + w, y + height, inputs.coloursSet ? inputs.colours[4] : white, 1);
    pen += w;
  }
  if (inputs.active == handle && f->state == kKeyInputTyping)
    PlatformDrawBox(pen, y, pen + 2, y + height, caretColour, 1);
  PlatformDrawTextWithFont(pen + 2, y, after.c_str(), textColour, font, edge);
  return 0;
}

// Typed text and the key snapshot are consumed on every call, even with no active or typing field,
// so nothing typed in between reaches a field later.
void ServeKeyInputs() {
  KeyInputs& inputs = Inputs();
  DeviceState& d = Devices();
  KeyInputField* f = inputs.active == -1 ? nullptr : Field(inputs.active);
  // Down now and up at the last snapshot, so a held key acts only in its first serve.
  const auto pressed = [&](int code) { return d.keys[code] != 0 && inputs.lastKeys[static_cast<size_t>(code)] == 0; };
  if (f != nullptr && f->state == kKeyInputTyping) {
    Insert(*f, d.typedText);
    const bool ctrl = d.keys[kLeftCtrl] || d.keys[kRightCtrl];
    const bool composing = !d.composition.empty();
    // While the input method is composing, the edit keys belong to it and none of them touches the
    // field; typed text was still inserted above.
    if (!composing) {
      if (pressed(kBackspace) && f->caret > 0) {
        const size_t start = PreviousCharStart(f->text, f->caret);
        f->text.erase(start, f->caret - start);
        f->caret = start;
      }
      // Removes the whole character after the caret, not just one byte.
      if (pressed(kDelete) && f->caret < f->text.size()) f->text.erase(f->caret, CharBytes(f->text, f->caret));
      if (pressed(kLeft)) f->caret = PreviousCharStart(f->text, f->caret);
      if (pressed(kRight) && f->caret < f->text.size()) f->caret += CharBytes(f->text, f->caret);
      if (pressed(kHome)) f->caret = 0;
      if (pressed(kEnd)) f->caret = f->text.size();
      // Line feeds are dropped unless the field is multi-line, and carriage returns are always
      // dropped, so a CRLF paste becomes LF. The pasted text then passes the same filters and
      // length limit as typing.
      if (ctrl && pressed(kV)) {
        std::string pasted = PlatformGetClipboardText();
        if (!f->multiLine) pasted.erase(std::remove(pasted.begin(), pasted.end(), '\n'), pasted.end());
        pasted.erase(std::remove(pasted.begin(), pasted.end(), '\r'), pasted.end());
        Insert(*f, pasted);
      }
      // Either Enter key counts. In a multi-line field Enter adds a line feed and Ctrl+Enter
      // confirms; elsewhere Enter confirms.
      if (pressed(kEnter) || pressed(kPadEnter)) {
        if (f->multiLine && !ctrl) {
          Insert(*f, "\n");
        } else {
          f->state = kKeyInputConfirmed;
        }
      }
      // Escape is tested after Enter, so pressing both in one serve leaves the field cancelled
      // where cancelling is allowed.
      if (pressed(kEsc) && f->cancelAllowed) f->state = kKeyInputCancelled;
    }
  }
  // Cleared after use so that each piece of typed text is inserted only once.
  d.typedText.clear();
  std::copy(std::begin(d.keys), std::end(d.keys), inputs.lastKeys.begin());
}
