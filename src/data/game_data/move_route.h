// A move route: the six option bytes a character runs it with and its steps.
// Routes come with move-route commands and with every event page.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

struct MoveRouteStep {
  uint8_t code = 0;
  std::vector<int32_t> args;
  std::string text;  // stored byte for byte, never converted from a code page

  // Reads one step from the data read buffer (fromSave 0) or the save
  // buffer. False when the buffer runs short (from the save buffer with
  // gSaveReadOverflow set).
  bool Read(uint8_t fromSave = 0);

  bool operator==(const MoveRouteStep&) const = default;
};

struct MoveRoute {
  // The most steps a stored route may hold.
  static constexpr int32_t kMaxSteps = 65536;

  // For an event page: [0] move type, [2] move speed, [1] and [3] two further
  // movement settings, [4] option bits 0 to 5.
  std::array<uint8_t, 6> options = {0, 3, 3, 3, 3, 2};
  std::vector<MoveRouteStep> steps;

  // Reads one route from the data read buffer (fromSave 0) or the save
  // buffer; the stored layout is the same. False when the step count is
  // negative or above kMaxSteps (nothing further read, the steps kept as
  // they were) or when the buffer runs short.
  bool Read(uint8_t fromSave = 0);
  // Appends the route to the save buffer (only measures in the measuring
  // pass). A step's arguments past 255 and text past 254 bytes are cut.
  bool WriteSave() const;

  bool operator==(const MoveRoute&) const = default;
};
