#include "state/page_conditions.h"

#include "data/game_data/map_file.h"
#include "state/game_variables.h"

namespace {

constexpr int32_t kSelfVariableBase = 1000000;
constexpr int32_t kEventFieldBase = 9100000;
constexpr int32_t kRelativeEventFieldFirst = 9190000;
constexpr int32_t kRelativeEventFieldLast = 9199999;

// Rewrites an ID of the event-relative ranges to the same slot of `eventId`.
int32_t ToEventSlot(int32_t base, int32_t id, int32_t eventId) { return base + 10 * eventId + id % 10; }

int32_t ResolveOperand(int32_t id, int32_t selfFirst, int32_t eventId) {
  if (id >= selfFirst && id <= 1199999) return ToEventSlot(kSelfVariableBase, id, eventId);
  if (id >= kRelativeEventFieldFirst && id <= kRelativeEventFieldLast) return ToEventSlot(kEventFieldBase, id, eventId);
  return id;
}

}  // namespace

bool PageConditionsHold(const EventPage& page, int32_t eventId) {
  for (int32_t k = 0; k < 4; ++k) {
    const uint8_t flags = page.conditionFlags[k];
    if ((flags & 1) == 0) return true;
    // On the left every self-variable ID counts as this event's; on the
    // right only the "this event" range does, so a right operand can name
    // another event's self variable.
    const int32_t a = GetVariable(ResolveOperand(page.conditionLeft[k], 1000000, eventId));
    const int32_t b = GetVariable(ResolveOperand(page.conditionRight[k], 1100000, eventId));
    bool holds = false;
    switch (flags >> 4) {
      case 0: holds = a > b; break;
      case 1: holds = a >= b; break;
      case 2: holds = a == b; break;
      case 3: holds = a <= b; break;
      case 4: holds = a < b; break;
      case 5: holds = a != b; break;
      case 6: holds = (a & b) == page.conditionRight[k]; break;
      default: holds = false; break;
    }
    if (!holds) return false;
  }
  return true;
}
