#include <array>
#include <bitset>
#include <mutex>

#include "platform/platform.h"

namespace {

constexpr int32_t kKindShift = 24;
constexpr int32_t kGenerationShift = 16;
constexpr int32_t kSlotMask = 0xFFFF;
constexpr int32_t kGenerationMask = 0xFF;

struct HandleSlot {
  std::unique_ptr<PlatformHandleRecord> record;
  uint8_t generation = 0;
};

// The generations of one slot that a bulk delete freed: their owners were
// not told and may release or use them later, so the slot never hands them
// out again.
using SpentGenerations = std::bitset<kGenerationMask + 1>;

struct HandleKind {
  bool registered = false;
  std::string name;
  int32_t maxHandles = 0;
  std::vector<HandleSlot> slots;
  std::vector<int32_t> freeSlots;  // released slots, reused last-in first-out
  // By slot, for the slots a bulk delete has freed (kept apart from `slots`,
  // which every look-up reads).
  std::vector<SpentGenerations> spent;
  int32_t liveCount = 0;
  // A slot whose generation comes round again is retired, so that no handle
  // value is ever handed out twice.
  bool neverReuse = false;
};

// Moves a released slot on to its next generation that no bulk delete spent
// and frees it for reuse. The slot is retired instead when it has no such
// generation left, or when its generation comes round in a kind that retires.
void FreeSlot(HandleKind& kind, HandleSlot& s, int32_t slot) {
  for (int32_t step = 0; step <= kGenerationMask; ++step) {
    ++s.generation;
    if (kind.neverReuse && s.generation == 0) return;
    if (static_cast<size_t>(slot) >= kind.spent.size() || !kind.spent[slot].test(s.generation)) {
      kind.freeSlots.push_back(slot);
      return;
    }
  }
}

struct HandleTable {
  std::recursive_mutex mutex;
  std::array<HandleKind, kPlatformMaxHandleKinds> kinds;
};

// Never destroyed: records held by other globals (the game system's images)
// are closed from their destructors at exit, in any order.
HandleTable& Table() {
  static HandleTable& table = *new HandleTable;
  return table;
}

bool ValidKind(int32_t kind) { return kind >= 1 && kind < kPlatformMaxHandleKinds; }

// Splits a handle; false when it cannot name a slot of a registered kind.
bool Decode(HandleTable& t, int32_t handle, int32_t& kind, int32_t& slot, uint8_t& generation) {
  if (handle <= 0) return false;
  kind = handle >> kKindShift;
  slot = handle & kSlotMask;
  generation = static_cast<uint8_t>((handle >> kGenerationShift) & kGenerationMask);
  if (!ValidKind(kind) || !t.kinds[kind].registered) return false;
  auto& k = t.kinds[kind];
  if (slot >= static_cast<int32_t>(k.slots.size())) return false;
  const auto& s = k.slots[slot];
  return s.record && s.generation == generation;
}

}  // namespace

bool PlatformRegisterHandleType(int32_t kind, const char* name, int32_t maxHandles) {
  if (!ValidKind(kind) || maxHandles <= 0 || maxHandles > kPlatformMaxHandlesPerKind) return false;
  auto& t = Table();
  std::lock_guard lock(t.mutex);
  auto& k = t.kinds[kind];
  if (k.registered) return true;
  k.registered = true;
  k.name = name ? name : "";
  k.maxHandles = maxHandles;
  return true;
}

void PlatformSetHandleTypeNeverReused(int32_t kind) {
  if (!ValidKind(kind)) return;
  auto& t = Table();
  std::lock_guard lock(t.mutex);
  t.kinds[kind].neverReuse = true;
}

bool PlatformIsHandleTypeRegistered(int32_t kind) {
  if (!ValidKind(kind)) return false;
  auto& t = Table();
  std::lock_guard lock(t.mutex);
  return t.kinds[kind].registered;
}

int32_t PlatformAddHandle(int32_t kind, std::unique_ptr<PlatformHandleRecord> record) {
  if (!ValidKind(kind) || !record) return -1;
  auto& t = Table();
  std::lock_guard lock(t.mutex);
  auto& k = t.kinds[kind];
  if (!k.registered || k.liveCount >= k.maxHandles) return -1;
  int32_t slot;
  if (!k.freeSlots.empty()) {
    slot = k.freeSlots.back();
    k.freeSlots.pop_back();
  } else {
    if (k.slots.size() >= static_cast<size_t>(kPlatformMaxHandlesPerKind)) return -1;
    slot = static_cast<int32_t>(k.slots.size());
    k.slots.emplace_back();
  }
  auto& s = k.slots[slot];
  s.record = std::move(record);
  ++k.liveCount;
  return (kind << kKindShift) | (static_cast<int32_t>(s.generation) << kGenerationShift) | slot;
}

PlatformHandleRecord* PlatformGetHandleRecord(int32_t handle, int32_t kind) {
  auto& t = Table();
  std::lock_guard lock(t.mutex);
  int32_t k, slot;
  uint8_t generation;
  if (!Decode(t, handle, k, slot, generation) || k != kind) return nullptr;
  return t.kinds[k].slots[slot].record.get();
}

int32_t PlatformHandleKind(int32_t handle) { return handle > 0 ? handle >> kKindShift : -1; }

int32_t PlatformCloseHandle(int32_t handle) {
  std::unique_ptr<PlatformHandleRecord> released;
  {
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    int32_t k, slot;
    uint8_t generation;
    if (!Decode(t, handle, k, slot, generation)) return -1;
    auto& kind = t.kinds[k];
    auto& s = kind.slots[slot];
    released = std::move(s.record);
    FreeSlot(kind, s, slot);
    --kind.liveCount;
  }
  // The release step runs outside the table lock: it may close other handles.
  released.reset();
  return 0;
}

int32_t PlatformDeleteAllHandlesOfKind(int32_t kind) {
  if (!ValidKind(kind)) return 0;
  std::vector<std::unique_ptr<PlatformHandleRecord>> released;
  {
    auto& t = Table();
    std::lock_guard lock(t.mutex);
    auto& k = t.kinds[kind];
    k.spent.resize(k.slots.size());
    for (int32_t i = 0; i < static_cast<int32_t>(k.slots.size()); ++i) {
      auto& s = k.slots[i];
      if (!s.record) continue;
      released.push_back(std::move(s.record));
      k.spent[i].set(s.generation);
      FreeSlot(k, s, i);
    }
    k.liveCount = 0;
  }
  int32_t count = static_cast<int32_t>(released.size());
  released.clear();
  return count;
}

int32_t PlatformGetHandleCountOfKind(int32_t kind) {
  if (!ValidKind(kind)) return 0;
  auto& t = Table();
  std::lock_guard lock(t.mutex);
  return t.kinds[kind].liveCount;
}

std::vector<std::string> PlatformDumpHandles(int32_t kind) {
  std::vector<std::string> lines;
  if (!ValidKind(kind)) return lines;
  auto& t = Table();
  std::lock_guard lock(t.mutex);
  for (const auto& s : t.kinds[kind].slots)
    if (s.record) lines.push_back(s.record->Dump());
  return lines;
}

void PlatformEnd() {
  for (int32_t kind = 1; kind < kPlatformMaxHandleKinds; ++kind) PlatformDeleteAllHandlesOfKind(kind);
}
