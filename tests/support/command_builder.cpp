/*
 * Builds event command lists and move routes in memory and writes them in their stored byte
 * layout. Each command's args begin with its code, and CommandBuilder stamps its current indent
 * level on every command it adds. Build appends the end-of-event command. The Write functions
 * serialize counts, commands and each command's single move route.
 */
#include "support/command_builder.h"

#include <utility>

RouteBuilder& RouteBuilder::Options(const std::array<uint8_t, 6>& options) {
  route_.options = options;
  return *this;
}

RouteBuilder& RouteBuilder::Step(uint8_t code, std::vector<int32_t> args, std::string text) {
  MoveRouteStep step;
  step.code = code;
  step.args = std::move(args);
  step.text = std::move(text);
  route_.steps.push_back(std::move(step));
  return *this;
}

EventCommand MakeCommand(int32_t code, std::vector<int32_t> args, std::vector<std::string> strings, int32_t indent) {
  EventCommand command;
  // args starts with the code, so a command's own arguments begin at index 1.
  command.args.clear();
  command.args.push_back(code);
  command.args.insert(command.args.end(), args.begin(), args.end());
  command.indent = indent;
  command.strings = std::move(strings);
  return command;
}

CommandBuilder& CommandBuilder::Add(int32_t code, std::vector<int32_t> args, std::vector<std::string> strings) {
  commands_.push_back(MakeCommand(code, std::move(args), std::move(strings), indent_));
  return *this;
}

CommandBuilder& CommandBuilder::Route(MoveRoute route) {
  // With no command yet, a code 0 command is added to hold the route.
  if (commands_.empty()) Add(0);
  commands_.back().moveRoutes.assign(1, std::move(route));
  return *this;
}

CommandBuilder& CommandBuilder::Nested(const std::function<void(CommandBuilder&)>& body) {
  // The level is put back after body runs, so nesting adds up: a Nested inside a Nested gives
  // level 2.
  ++indent_;
  body(*this);
  --indent_;
  return *this;
}

CommandBuilder& CommandBuilder::Indent(int32_t level) {
  indent_ = level;
  return *this;
}

CommandBuilder& CommandBuilder::Append(const CommandBuilder& other) {
  for (EventCommand command : other.commands_) {
    // Indent levels add: a level 1 command in other, appended at level 2, lands at level 3.
    command.indent += indent_;
    commands_.push_back(std::move(command));
  }
  return *this;
}

std::vector<EventCommand> CommandBuilder::Build() const {
  std::vector<EventCommand> list = commands_;
  // The end command is always at indent 0 and exists only in this copy, so commands_ can still be
  // extended and built again.
  list.push_back(MakeCommand(CmdEndOfEvent, {}, {}, 0));
  return list;
}

void WriteMoveRoute(DataFileWriter& out, const MoveRoute& route) {
  const auto& o = route.options;
  // The option bytes go out in the order 1, 2, 3, 0, 4, 5, so the move type at options[0] is the
  // fourth byte written.
  out.Byte(o[1]).Byte(o[2]).Byte(o[3]).Byte(o[0]).Byte(o[4]).Byte(o[5]);
  out.Int32(static_cast<int32_t>(route.steps.size()));
  for (const auto& step : route.steps) {
    // The argument count is one byte, as is the text length below, which counts the text's closing
    // zero.
    out.Byte(step.code).Byte(static_cast<uint8_t>(step.args.size()));
    for (int32_t a : step.args) out.Int32(a);
    // Step texts are stored as they are, whatever the file's encoding.
    out.Byte(static_cast<uint8_t>(step.text.size() + 1)).Bytes(step.text).Byte(0);
  }
}

void WriteEventCommand(DataFileWriter& out, const EventCommand& command) {
  out.Byte(static_cast<uint8_t>(command.args.size()));
  for (int32_t a : command.args) out.Int32(a);
  out.Byte(static_cast<uint8_t>(command.indent));
  out.Byte(static_cast<uint8_t>(command.strings.size()));
  for (const auto& s : command.strings) out.String(s);
  // Writes a flag byte: 1 followed by the route, or 0 with nothing after it. Only the first route
  // is ever written.
  out.Byte(command.moveRoutes.empty() ? 0 : 1);
  if (!command.moveRoutes.empty()) WriteMoveRoute(out, command.moveRoutes[0]);
}

void WriteEventCommands(DataFileWriter& out, const std::vector<EventCommand>& list) {
  out.Int32(static_cast<int32_t>(list.size()));
  for (const auto& command : list) WriteEventCommand(out, command);
}
