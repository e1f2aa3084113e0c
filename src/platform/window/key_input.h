// Text-input fields: a line of text the player types into, with a caret,
// the input method's composition shown while it lasts, Backspace, Delete,
// the arrows, Home and End, Ctrl+V (the clipboard), Enter to confirm and
// Escape to cancel (where allowed). One field at a time takes the keyboard
// (the last activated). Typed text comes from the back end: SDL's text-input
// and text-editing events in a window, the input script's "text" events
// headless. Fields are served by PlatformProcessMessages.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

constexpr int32_t kPlatformKeyInputKind = 21;

// Field states.
constexpr int32_t kKeyInputTyping = 0;
constexpr int32_t kKeyInputConfirmed = 1;
constexpr int32_t kKeyInputCancelled = 2;

// A field of at most maxLength bytes of UTF-8 (never splitting a
// character). singleByteOnly takes only ASCII, digitsOnly only the digits
// 0..9 and a leading minus, doubleByteOnly only characters beyond ASCII;
// multiLine lets Enter add a line feed (Ctrl+Enter confirms). The handle, or
// -1.
int32_t PlatformMakeKeyInput(int32_t maxLength, int32_t cancelAllowed, int32_t singleByteOnly, int32_t digitsOnly,
                             int32_t doubleByteOnly, int32_t multiLine);
// The field takes the keyboard (typing starts anew: state 0). 0 or -1.
int32_t PlatformActivateKeyInput(int32_t handle);
// Replaces the field's text (cut to its length), caret at the end. 0 or -1.
int32_t PlatformSetKeyInputText(std::string_view textUtf8, int32_t handle);
// 0 typing, 1 confirmed, 2 cancelled; -1 for a bad handle.
int32_t PlatformGetKeyInputState(int32_t handle);
// The field's text (empty for a bad handle).
std::string PlatformGetKeyInputText(int32_t handle);
int32_t PlatformDeleteKeyInput(int32_t handle);
// The input method (composition of characters) allowed or not for text
// input.
int32_t PlatformSetUseInputMethod(int32_t use);

// Colours of every field, by slot: 0 text, 1 caret, 2 composition
// background, 3 composition caret, 4 composition underline, 5 selected
// candidate, 6 input-mode text, 7 text outline, 8 candidate outline, 9
// input-mode outline, 10..16 candidate window colours. A slot given as -1
// keeps its colour.
constexpr size_t kKeyInputColourSlots = 17;
int32_t PlatformSetKeyInputColors(const std::array<int64_t, kKeyInputColourSlots>& colours);
// Draws the field at (x, y) with the default font: its text, the caret and,
// with drawComposition, the input method's composition. 0 or -1.
int32_t PlatformDrawKeyInput(int32_t x, int32_t y, int32_t handle, int32_t drawComposition);

// Serves the active field with the typed text and the keys of this pump
// (PlatformProcessMessages calls it).
void ServeKeyInputs();
