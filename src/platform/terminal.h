// The player and the terminal it was started from: its own lines on
// standard error, and its settings from the environment (the README lists
// them: VARN_BACKEND, VARN_FRAMES, VARN_AUDIO_OUT, VARN_SOUNDFONT,
// VARN_INPUT_SCRIPT, VARN_LOG).
#pragma once

#include <optional>
#include <string>
#include <string_view>

// `text` as one line on standard error, after the prefix every line of the
// player's own shares ("varn-player: "). The log on standard error (VARN_LOG)
// and message boxes (backend.h) come through it too.
void PlatformPrintLine(std::string_view textUtf8);

// The value of a setting, or null when it is unset or empty (an empty value
// counts as not given, as a shell's "NAME= command" means).
const char* PlatformSetting(const char* name);
// Why the file a setting names cannot be read ("cannot be read (No such
// file or directory)", "is a folder, not a file"), or "" when it can.
std::string PlatformSettingFileProblem(const char* path);
// What a VARN_LOG value asks for: off when it is null (not given) or "0",
// on for "1"; nullopt for any other value.
std::optional<bool> PlatformLogSetting(const char* value);
