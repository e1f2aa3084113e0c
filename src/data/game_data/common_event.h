// Common events: the game's shared, numbered event programs, loaded from
// BasicData/CommonEvent.dat and imported from ".common" export files.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "data/game_data/event_command.h"

struct CommonEvent {
  int32_t id = 0;  // set to the list index by the loaders
  std::string name;
  std::u16string wideName;
  // Start condition byte: low nibble the trigger, high nibble the comparison.
  int32_t condition = 32;
  int32_t conditionVariable = 2000000;
  int32_t conditionValue = 0;
  uint8_t optionByte1 = 0;
  uint8_t optionByte2 = 0;
  std::vector<EventCommand> commands = MakeEndOfEventList();
  std::vector<uint8_t> noteFlags{0};
  std::string note;
  std::u16string wideNote;
  std::vector<std::string> texts = std::vector<std::string>(11);
  std::vector<std::u16string> wideTexts = std::vector<std::u16string>(11);
  std::vector<uint8_t> byteSettings = std::vector<uint8_t>(10);
  std::vector<std::vector<std::string>> textLists = std::vector<std::vector<std::string>>(10);
  std::vector<std::vector<std::u16string>> wideTextLists = std::vector<std::vector<std::u16string>>(10);
  std::vector<std::vector<int32_t>> intLists = std::vector<std::vector<int32_t>>(10);
  std::vector<int32_t> intSettings = std::vector<int32_t>(5);
  std::array<std::string, 100> slotTexts;
  std::array<std::u16string, 100> wideSlotTexts;
  int32_t extraValue = 0;
  std::string extraText;
  std::u16string wideExtraText;
  // The common self-variable slot (0..99) that receives an event call's
  // result; -1 none. Stored as the file holds it: users check the range.
  int32_t returnSlot = -1;
  std::string extraText2;
  std::u16string wideExtraText2;

  // Reads one record at gReadPos of the data read buffer into this entry in
  // place: fields its blocks do not cover keep their values. False when the
  // record is damaged (then its command list is the end of the event alone).
  bool Read();
};

// Index = common event number. A deque: the list grows by imports while
// running interpreters point into its entries, and growth never moves them.
extern std::deque<CommonEvent> gCommonEvents;

// Common events by name (rebuilt on every outer-loop pass; a repeated name
// keeps the highest number) and the ".common" files imported so far (file
// name -> first number it added; emptied on every pass).
extern std::map<std::string, int32_t> gCommonEventNameIndex;
extern std::map<std::string, int32_t> gImportedCommonEventIndex;

// Empties gCommonEventNameIndex and fills it from gCommonEvents in number
// order (a later event with the same name replaces the earlier).
void RebuildCommonEventNameIndex();

// Resizes gCommonEvents to exactly `count` entries and sets every id to its
// index.
void ResizeCommonEvents(size_t count);

// Reads gDataFolder + path (start-up passes "BasicData/CommonEvent.dat")
// into gCommonEvents. False on failure, with a message box for a missing or
// damaged file and for the edit-stamp mismatch.
bool LoadCommonEvents(const std::string& path);

// Takes up BasicData/CommonEvent.dat again: empties the record of imported
// ".common" files, reads the file over gCommonEvents (an empty list gets its
// entry 0 first) and rebuilds the name index. False when the file fails to
// load (its loader has shown why); the events read before stay.
bool ReloadCommonEvents();

// Reads the ".common" export file at `path` into numbers first..first+n-1,
// growing the list when needed; returns n. -1 when the file cannot be
// opened, its magic is wrong, `first` is negative or its count is negative
// or more than the file can hold. Reading stops at the first damaged record;
// the numbers after it keep what they held (new ones are defaults).
int32_t ImportCommonEvents(const std::string& path, int32_t first);
