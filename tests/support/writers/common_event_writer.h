// Writes BasicData/CommonEvent.dat and ".common" export files for tests.
// The records are CommonEvent values; their command lists are written as
// they stand (the loaders mark the last command as the end of the event).
#pragma once

#include <cstdint>
#include <vector>

#include "data/game_data/common_event.h"
#include "support/game_data_form.h"

struct CommonEventRecordForm {
  // The last block written: 'A' to 'E'.
  char lastBlock = 'E';
  // When not 0, the marker written after block A in place of the usual one.
  uint8_t markerA = 0;
};

void WriteCommonEventRecord(DataFileWriter& body, const CommonEvent& event, const CommonEventRecordForm& form = {});

std::vector<uint8_t> BuildCommonEventDat(const std::vector<CommonEvent>& events, const DataFileForm& form = {},
                                         uint8_t version = 0x90, uint8_t endByte = 0x90,
                                         const CommonEventRecordForm& recordForm = {});

// An export file: the magic of its encoding, the count, the records.
std::vector<uint8_t> BuildCommonExport(const std::vector<CommonEvent>& events, bool utf8 = true,
                                       const CommonEventRecordForm& recordForm = {});
