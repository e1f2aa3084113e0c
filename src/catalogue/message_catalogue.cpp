// The two catalogue lookups and the selected message language.
//
// Threads: the download worker looks messages up while the main thread goes
// on, and either thread may be the one that notices a language change. Each
// lookup therefore holds its table's mutex for the whole call (language check,
// fill, search and, for GetMessageText, the copy into the result slot). The
// result slots are thread-local, so a lookup on one thread never rewrites a
// text another thread is still using: a GetMessageText result stays intact
// through 29 further hits of the same thread. A filled table is never cleared
// while the program runs: a language change switches the lookup to the table
// of the new language (filled at the first call that needs it), so the texts
// GetMessageTextWide hands out stay valid at least as long as promised, even
// when the other thread is the one that switches.
#include "catalogue/message_catalogue.h"

#include <array>
#include <functional>
#include <memory>
#include <mutex>
#include <type_traits>
#include <unordered_map>

#include "catalogue/message_table.h"
#include "platform/platform.h"

std::atomic<int32_t> gMessageLanguage{1};

namespace {

constexpr int32_t kMessageTextSlotCount = 30;

template <class Text>
struct TextHash {
  using is_transparent = void;
  size_t operator()(std::basic_string_view<typename Text::value_type> text) const {
    return std::hash<std::basic_string_view<typename Text::value_type>>{}(text);
  }
};

template <class Text>
using MessageMap = std::unordered_map<Text, Text, TextHash<Text>, std::equal_to<>>;

// One lookup's table: the language it answers for (-1 before any fill) and
// the filled maps of languages 0 and 1, kept for the run.
template <class Text>
struct MessageTable {
  std::mutex mutex;
  int32_t language = -1;
  const MessageMap<Text>* current = nullptr;  // null: a language without rows
  std::array<std::unique_ptr<MessageMap<Text>>, 2> filled;

  // Follows a change of gMessageLanguage; call with `mutex` held.
  void Select(int32_t wanted) {
    if (wanted == language) return;
    language = wanted;
    current = nullptr;
    if (wanted != 0 && wanted != 1) return;
    std::unique_ptr<MessageMap<Text>>& map = filled[static_cast<size_t>(wanted)];
    if (!map) {
      map = std::make_unique<MessageMap<Text>>();
      FillMessageTable(wanted,
                       [&](std::string_view key, std::string_view text) { (*map)[Convert(key)] = Convert(text); });
    }
    current = map.get();
  }

  static Text Convert(std::string_view text) {
    if constexpr (std::is_same_v<Text, std::string>) {
      return std::string(text);
    } else {
      return PlatformUtf8ToUtf16(text);
    }
  }
};

// Created at the first call and kept until the process ends, so a lookup made
// while other static objects are destroyed still finds its table.
MessageTable<std::string>& NarrowTable() {
  static MessageTable<std::string>* table = new MessageTable<std::string>();
  return *table;
}

MessageTable<std::u16string>& WideTable() {
  static MessageTable<std::u16string>* table = new MessageTable<std::u16string>();
  return *table;
}

struct MessageTextSlots {
  std::array<std::string, kMessageTextSlotCount> texts;
  int32_t latest = 0;  // the slot of the latest hit; the first hit fills slot 1
};

thread_local MessageTextSlots tMessageTextSlots;

}  // namespace

const std::string& GetMessageText(std::string_view japaneseKey) {
  static const std::string& kMissing = *new std::string("<ERROR STRING>");
  MessageTable<std::string>& table = NarrowTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.Select(gMessageLanguage.load());
  if (table.current == nullptr) return kMissing;
  const auto found = table.current->find(japaneseKey);
  if (found == table.current->end()) return kMissing;
  MessageTextSlots& slots = tMessageTextSlots;
  slots.latest = (slots.latest + 1) % kMessageTextSlotCount;
  std::string& slot = slots.texts[static_cast<size_t>(slots.latest)];
  slot.assign(found->second);  // reuses the slot's storage
  return slot;
}

const std::u16string& GetMessageTextWide(std::u16string_view japaneseKey) {
  static const std::u16string& kMissing = *new std::u16string(u"<ERROR STRING>");
  MessageTable<std::u16string>& table = WideTable();
  std::lock_guard<std::mutex> lock(table.mutex);
  table.Select(gMessageLanguage.load());
  if (table.current == nullptr) return kMissing;
  const auto found = table.current->find(japaneseKey);
  if (found == table.current->end()) return kMissing;
  return found->second;
}
