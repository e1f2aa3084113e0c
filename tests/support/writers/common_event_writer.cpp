/*
 * Serializes CommonEvent values into a DataFileWriter. WriteCommonEventRecord writes one record as
 * up to five blocks, A to E, each followed by a marker byte, and stops after the block named by
 * the record form. BuildCommonEventDat writes a version byte, the record count, every record and
 * an end byte into a body writer made from the file form, then passes the body to WrapDataFile for
 * the header. BuildCommonExport writes the same records after an encoding-dependent magic and a
 * count, with no header and no end byte.
 */
#include "support/writers/common_event_writer.h"

#include "support/command_builder.h"

namespace {

// A count-prefixed list: an int32 element count, then each text in the writer's encoding. An empty
// list writes only the count 0.
void Strings(DataFileWriter& body, const std::vector<std::string>& list) {
  body.Int32(static_cast<int32_t>(list.size()));
  for (const auto& s : list) body.String(s);
}

// The same layout for integers: the count, then each value as a little-endian int32.
void Ints(DataFileWriter& body, const std::vector<int32_t>& list) {
  body.Int32(static_cast<int32_t>(list.size()));
  for (int32_t v : list) body.Int32(v);
}

}  // namespace

void WriteCommonEventRecord(DataFileWriter& body, const CommonEvent& e, const CommonEventRecordForm& form) {
  body.Byte(0x8E);  // lead byte: any value but 0
  body.Int32(e.id).Byte(static_cast<uint8_t>(e.condition)).Int32(e.conditionVariable).Int32(e.conditionValue);
  body.Byte(e.optionByte1).Byte(e.optionByte2).String(e.name);
  WriteEventCommands(body, e.commands);
  body.Int32(static_cast<int32_t>(e.noteFlags.size()));
  for (uint8_t b : e.noteFlags) body.Byte(b);
  // The note text is present only when there is at least one note flag. With none, the record goes
  // straight from the count to the marker after block A.
  if (!e.noteFlags.empty()) body.String(e.note);
  // The marker after block A depends on what follows. It is 0x8E when A is the last block and 0x90
  // when block B follows, unless markerA overrides both.
  if (form.lastBlock == 'A') {
    body.Byte(form.markerA != 0 ? form.markerA : 0x8E);
    return;
  }
  body.Byte(form.markerA != 0 ? form.markerA : 0x90);

  Strings(body, e.texts);
  body.Int32(static_cast<int32_t>(e.byteSettings.size()));
  for (uint8_t b : e.byteSettings) body.Byte(b);
  body.Int32(static_cast<int32_t>(e.textLists.size()));
  for (const auto& list : e.textLists) Strings(body, list);
  body.Int32(static_cast<int32_t>(e.intLists.size()));
  for (const auto& list : e.intLists) Ints(body, list);
  Ints(body, e.intSettings);
  // For blocks B to D, the closing byte when the block is last is one below the byte that
  // announces the next block: 0x8F against 0x90, 0x90 against 0x91, and 0x91 against 0x92.
  if (form.lastBlock == 'B') {
    body.Byte(0x8F);
    return;
  }
  body.Byte(0x90);

  body.Int32(e.extraValue);
  // slotTexts have no count in front, so the vector's size alone decides how many texts land here.
  for (const auto& s : e.slotTexts) body.String(s);
  if (form.lastBlock == 'C') {
    body.Byte(0x90);
    return;
  }
  body.Byte(0x91);

  body.String(e.extraText);
  if (form.lastBlock == 'D') {
    body.Byte(0x91);
    return;
  }
  body.Byte(0x92);

  // Block E is written for 'E' and for any letter other than A to D, and is closed by 0x92.
  body.String(e.extraText2).Int32(e.returnSlot).Byte(0x92);
}

std::vector<uint8_t> BuildCommonEventDat(const std::vector<CommonEvent>& events, const DataFileForm& form,
                                         uint8_t version, uint8_t endByte, const CommonEventRecordForm& recordForm) {
  DataFileWriter body = MakeBodyWriter(form);
  body.Byte(version).Int32(static_cast<int32_t>(events.size()));
  for (const auto& e : events) WriteCommonEventRecord(body, e, recordForm);
  body.Byte(endByte);
  return WrapDataFile(DataFileKind::CommonEvents, body, form);
}

std::vector<uint8_t> BuildCommonExport(const std::vector<CommonEvent>& events, bool utf8,
                                       const CommonEventRecordForm& recordForm) {
  // An export body is built directly with code page row 1 for non-UTF-8 text. It is returned
  // without a data file header.
  DataFileWriter body(utf8, 1);
  // The two magics differ only in their lowest bit, so the encoding is known before any string is
  // read.
  body.Int32(utf8 ? 0x030C386D : 0x030C386C).Int32(static_cast<int32_t>(events.size()));
  for (const auto& e : events) WriteCommonEventRecord(body, e, recordForm);
  return body.bytes();
}
