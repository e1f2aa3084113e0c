// The test of an event page's four conditions, which chooses a map event's
// active page.
#pragma once

#include <cstdint>

struct EventPage;

// Whether the conditions of `page` hold for the map event `eventId`. Each
// operand is read from the live variable store (GetVariable with no map
// override and no variable database: an ID below 1,000,000 reads as the
// number itself); the self-variable and event-field operands are taken
// relative to that event.
bool PageConditionsHold(const EventPage& page, int32_t eventId);
