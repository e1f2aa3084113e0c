// The test of an event page's four conditions, which chooses a map event's
// active page.
#pragma once

#include <cstdint>

struct EventPage;

// How the conditions read a variable by ID. The variable store installs its
// GetVariable here (with no map override and no variable database); until
// then an ID below 1,000,000 reads as the number itself and any other as 0.
using PageConditionVariableReader = int32_t (*)(int32_t id);
extern PageConditionVariableReader gPageConditionVariableReader;

// Whether the conditions of `page` hold for the map event `eventId`; the
// self-variable and event-field operands are taken relative to that event.
bool PageConditionsHold(const EventPage& page, int32_t eventId);
