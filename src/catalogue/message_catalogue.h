// The message catalogue: every user-visible message, keyed by its Japanese
// text, in Japanese (language 0) or English (language 1).
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

// 0 Japanese, 1 English; any other value makes every lookup miss.
extern std::atomic<int32_t> gMessageLanguage;

// The message for a Japanese key in the current language, as UTF-8;
// "<ERROR STRING>" when the key is not in the table. The result stays valid
// for the next 29 lookups on the same thread (misses do not count). Safe to
// call from any thread.
const std::string& GetMessageText(std::string_view japaneseKey);

// The same as UTF-16, for texts handed straight to a message box. The result
// stays valid at least until the next lookup that refills the wide table (a
// filled table is kept for the run, so in practice until exit).
const std::u16string& GetMessageTextWide(std::u16string_view japaneseKey);
