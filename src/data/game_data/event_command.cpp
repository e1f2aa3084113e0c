#include "data/game_data/event_command.h"

#include "data/files/data_reader.h"

namespace {

// The least bytes a stored command takes: the three counts and the indent.
constexpr int64_t kMinCommandBytes = 4;

}  // namespace

bool EventCommand::Read() {
  const int8_t argCount = static_cast<int8_t>(ReadByte());
  if (argCount < 0) return false;
  args.resize(static_cast<size_t>(argCount));
  for (auto& a : args) a = ReadInt32();
  indent = ReadByte();
  const int8_t textCount = static_cast<int8_t>(ReadByte());
  if (textCount < 0) return false;
  strings.resize(static_cast<size_t>(textCount));
  for (auto& s : strings) s = ReadString();
  const int8_t routeFlag = static_cast<int8_t>(ReadByte());
  if (gReadOverrun) return false;
  if (routeFlag >= 1) {
    moveRoutes.resize(1);
    if (!moveRoutes[0].Read()) return false;
  }
  return !gReadOverrun;
}

std::vector<EventCommand> MakeEndOfEventList() {
  std::vector<EventCommand> list(1);
  list[0].args[0] = CmdEndOfEvent;
  return list;
}

bool ReadEventCommandList(std::vector<EventCommand>& list) { return ReadEventCommands(list, ReadInt32()); }

bool ReadEventCommands(std::vector<EventCommand>& list, int32_t count) {
  // A damaged list is left as the end of the event alone, so that nothing
  // half read is ever run.
  if (gReadOverrun || count < 1 || count * kMinCommandBytes > ReadBytesLeft()) {
    list = MakeEndOfEventList();
    return false;
  }
  list.clear();
  list.resize(static_cast<size_t>(count));
  for (auto& command : list) {
    if (!command.Read()) {
      list = MakeEndOfEventList();
      return false;
    }
  }
  // A command read with no operands still gets a code slot for the mark.
  if (list.back().args.empty()) list.back().args.resize(1);
  list.back().args[0] = CmdEndOfEvent;
  return true;
}
