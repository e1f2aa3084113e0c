// Builds event command lists in code, for interpreter tests, loader tests and
// the demo game:
//
//   CommandBuilder b;
//   b.Add(121, {2000000, 5, 0, 0x100})
//    .Add(111, {1, 2000000, 5, 0x20})
//    .Nested([](CommandBuilder& in) { in.Add(101, {}, {"Hello"}); })
//    .Add(499)
//    .Add(201, {-1}).Route(RouteBuilder().Step(1).Step(44, {3}).Build());
//   std::vector<EventCommand> list = b.Build();  // ends with code -1
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "data/game_data/event_command.h"
#include "data/game_data/move_route.h"
#include "support/writers/data_file_writer.h"

class RouteBuilder {
 public:
  // The six option bytes in memory order (options[0] move type ...).
  RouteBuilder& Options(const std::array<uint8_t, 6>& options);
  RouteBuilder& Step(uint8_t code, std::vector<int32_t> args = {}, std::string text = {});
  MoveRoute Build() const { return route_; }

 private:
  MoveRoute route_;
};

class CommandBuilder {
 public:
  // Appends a command at the current indent level.
  CommandBuilder& Add(int32_t code, std::vector<int32_t> args = {}, std::vector<std::string> strings = {});
  // Gives the last command added a move route (its only one).
  CommandBuilder& Route(MoveRoute route);
  // Commands that `body` adds are one indent level deeper.
  CommandBuilder& Nested(const std::function<void(CommandBuilder&)>& body);
  // Sets the indent level of the commands added from now on.
  CommandBuilder& Indent(int32_t level);
  // Appends every command of `other`, deeper by the current indent level.
  CommandBuilder& Append(const CommandBuilder& other);

  // The commands followed by the end of the event (code -1), ready to run.
  std::vector<EventCommand> Build() const;
  // The commands as added, for writing into data files: the loaders mark the
  // last stored command themselves.
  const std::vector<EventCommand>& Commands() const { return commands_; }
  size_t size() const { return commands_.size(); }

 private:
  std::vector<EventCommand> commands_;
  int32_t indent_ = 0;
};

// One command outside a builder.
EventCommand MakeCommand(int32_t code, std::vector<int32_t> args = {}, std::vector<std::string> strings = {},
                         int32_t indent = 0);

// The stored forms, as map files and common-event files hold them.
void WriteMoveRoute(DataFileWriter& out, const MoveRoute& route);
void WriteEventCommand(DataFileWriter& out, const EventCommand& command);
// The int32 count and the commands, as they stand.
void WriteEventCommands(DataFileWriter& out, const std::vector<EventCommand>& list);
