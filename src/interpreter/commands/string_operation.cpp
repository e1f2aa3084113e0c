// The string operation command (code 122): source text, target text, the
// operations that work inside the variables, and the store. The command's
// order of steps is in string_command.cpp.
#include "interpreter/commands/string_operation.h"

#include <algorithm>
#include <string>

#include "catalogue/message_catalogue.h"
#include "data/error_report.h"
#include "data/game_data/event_command.h"
#include "data/text/text_utils.h"
#include "interpreter/commands/string_input.h"
#include "platform/text/fonts.h"
#include "state/game_interpreter.h"
#include "state/game_variables.h"

using namespace string_operation;

namespace {

constexpr int32_t kBitIndirectTarget = 0x10;
constexpr int32_t kBitCancelAllowed = 0x1000;
constexpr int32_t kBitStartWithTarget = 0x2000;
constexpr int32_t kBitVariant = 0x40000;

const std::string kBackslashCode("\x01\x02\x01", 3);
constexpr const char* kNotFound = "<<NotFound>>";
constexpr const char* kCharacterCodeError =
    "【文字列操作】処理に失敗しました。ファイル読み込み時の文字コードが違う可能性があります(内部処理はUTF-8)";

int32_t SourceKind(int32_t option) { return option & 0xF; }
int32_t OperationCode(int32_t option) { return (option >> 8) & 0xF; }

const std::string& StringArg(const EventCommand& command, size_t i) {
  static const std::string kEmpty;
  return i < command.strings.size() ? command.strings[i] : kEmpty;
}

int32_t TargetId(Game_Interpreter& in, int32_t option) {
  int32_t t = in.Arg(1);
  return (option & kBitIndirectTarget) ? in.ReadValue(t) : t;
}

// Whether the operation starts from the target's current text.
bool ReadsTargetFirst(int32_t option) {
  if (option & kBitVariant) return false;
  switch (OperationCode(option)) {
    case 1:
    case 6:
    case 8:
    case 9:
    case 10:
    case 11:
    case 15: return true;
    default: return false;
  }
}

// The source variable of kinds 1 and 2: kind 2 names it through a number
// variable.
int32_t SourceVariable(Game_Interpreter& in, int32_t kind) {
  int32_t id = in.Arg(3);
  if (kind == 2 && IsNumberVariableId(id)) return in.ReadValue(id);
  return id;
}

void RemoveCarriageReturns(std::string& text) { text.erase(std::remove(text.begin(), text.end(), '\r'), text.end()); }

// Every backslash outside a code becomes the literal-backslash code, so that
// the target compares with an expanded source.
void BackslashesToCodes(std::string& text) {
  for (int32_t p = FindSkippingEscapes(text, "\\", 0); p != -1;
       p = FindSkippingEscapes(text, "\\", p + static_cast<int32_t>(kBackslashCode.size()))) {
    text.replace(static_cast<size_t>(p), 1, kBackslashCode);
  }
}

void ReportCharacterCodeError(const std::string& source) {
  ReportError(1, GetMessageText(kCharacterCodeError), source, ErrorLocationText());
}

// The byte length of the character at `at`: an internal code counts its
// length byte + 1 (the length byte read signed), other characters their
// UTF-8 length; at most what is left. Below 0 is reported, and one byte
// taken instead; 0 also becomes one byte.
size_t CharacterLength(const std::string& text, size_t at, bool& reported) {
  const size_t left = text.size() - at;
  int32_t n;
  if (text[at] == '\x01') {
    n = (at + 1 < text.size() ? static_cast<int32_t>(static_cast<int8_t>(text[at + 1])) : 0) + 1;
  } else {
    n = PlatformGetCharBytes(65001, text.c_str() + at);
  }
  if (n < 0 && !reported) {
    ReportCharacterCodeError(text);
    reported = true;
  }
  if (n < 1) n = 1;
  return std::min(static_cast<size_t>(n), left);
}

// What the first- and last-character operations leave in the source variable.
void WriteBackRest(Game_Interpreter& in, int32_t kind, const std::string& rest) {
  int32_t id = in.Arg(3);
  if (kind == 1) {
    in.SetString(id, rest);
  } else if (kind == 2) {
    // A number variable reads as "<<ERROR>>" as a string: it names the
    // string variable.
    in.SetString(in.ReadString(id) == "<<ERROR>>" ? in.ReadValue(id) : id, rest);
  }
}

// Operations 2 and 3: the first line; 3 also takes it off the source variable.
void FirstLine(Run& run, int32_t kind, bool takeOff) {
  RemoveCarriageReturns(run.src);
  int32_t p = FindSkippingEscapes(run.src, "\n", 0);
  if (takeOff) {
    std::string rest = p == -1 ? std::string() : run.src.substr(static_cast<size_t>(p) + 1);
    if (kind == 1 || kind == 2) run.in.SetString(SourceVariable(run.in, kind), rest);
  }
  if (p != -1) run.src.resize(static_cast<size_t>(p));
}

// Operation 4: the first character, taken off the source variable.
void FirstCharacter(Run& run, int32_t kind) {
  size_t n = 0;
  if (!run.src.empty()) {
    bool reported = false;
    n = CharacterLength(run.src, 0, reported);
  }
  WriteBackRest(run.in, kind, run.src.substr(n));
  run.src.resize(n);
}

// Operation 1 with the variant bit: the last character, taken off.
void LastCharacter(Run& run, int32_t kind) {
  size_t last = 0;
  bool reported = false;
  for (size_t at = 0; at < run.src.size(); at += CharacterLength(run.src, at, reported)) last = at;
  WriteBackRest(run.in, kind, run.src.substr(0, last));
  run.src.erase(0, last);
}

void DeleteAll(Run& run) {
  BackslashesToCodes(run.cur);
  // From the start each time: a deletion can join two parts into a new
  // occurrence, and a search must not start inside a code.
  for (int32_t p = FindSkippingEscapes(run.cur, run.src, 0); p != -1; p = FindSkippingEscapes(run.cur, run.src, 0))
    run.cur.erase(static_cast<size_t>(p), run.src.size());
  run.src.clear();
}

void ReplaceAllOccurrences(Run& run) {
  BackslashesToCodes(run.cur);
  const std::string rep = ExpandForEvent(run.in, StringArg(run.command, 1));
  for (int32_t p = FindSkippingEscapes(run.cur, run.src, 0); p != -1;
       p = FindSkippingEscapes(run.cur, run.src, p + static_cast<int32_t>(rep.size()))) {
    run.cur.replace(static_cast<size_t>(p), run.src.size(), rep);
  }
  run.src.clear();
}

// Operations 10 and 11: the part of the target before or after the source.
void SplitAtSource(Run& run, bool after) {
  RemoveCarriageReturns(run.src);
  BackslashesToCodes(run.cur);
  int32_t p = FindSkippingEscapes(run.cur, run.src, 0);
  if (p == -1) {
    run.cur = kNotFound;
  } else if (after) {
    run.cur.erase(0, static_cast<size_t>(p) + run.src.size());
  } else {
    run.cur.resize(static_cast<size_t>(p));
  }
  run.src.clear();
}

// Source kind 3: opens the player's input. False: another input is open.
bool StartStringInput(Run& run) {
  Game_Interpreter& in = run.in;
  StringInputRequest request;
  request.target = TargetId(in, run.option);
  request.maxLength = StringInputMaxLength(in.ReadValue(in.Arg(3)));
  request.cancelAllowed = (run.option & kBitCancelAllowed) != 0;
  if (run.option & kBitStartWithTarget)
    request.initialText = StringInputInitialText(in.ReadString(request.target), request.maxLength);
  request.startText = run.cur;
  if (!OpenStringInput(in, request)) return false;
  run.cur.clear();
  run.src.clear();
  return true;
}

}  // namespace

bool string_operation::ReadTexts(Run& run) {
  Game_Interpreter& in = run.in;
  run.option = in.Arg(2);
  run.encodingMode = run.command.args.size() >= 5 ? in.Arg(4) : 0;
  const int32_t kind = SourceKind(run.option);
  // 1. The target's text.
  if (ReadsTargetFirst(run.option)) run.cur = in.ReadString(TargetId(in, run.option));
  // 2. The source text.
  switch (kind) {
    case 0: run.src = ExpandForEvent(in, StringArg(run.command, 0)); break;
    case 1:
    case 2: run.src = in.ReadString(SourceVariable(in, kind)); break;
    case 3: return StartStringInput(run);
    default: break;
  }
  return true;
}

int32_t string_operation::OperationCodeOf(const Run& run) { return OperationCode(run.option); }

bool string_operation::RunVariableTextOperation(Run& run) {
  const int32_t kind = SourceKind(run.option);
  const int32_t op = OperationCode(run.option);
  if (run.option & kBitVariant) {
    if (op == 0) {
      run.src = StripEscapes(run.src);
    } else if (op == 1) {
      LastCharacter(run, kind);
    }
    return true;
  }
  switch (op) {
    case 2: FirstLine(run, kind, false); break;
    case 3: FirstLine(run, kind, true); break;
    case 4: FirstCharacter(run, kind); break;
    case 5:
    case 6:
    case 7:
    case 14: return false;
    case 8: DeleteAll(run); break;
    case 9: ReplaceAllOccurrences(run); break;
    case 10: SplitAtSource(run, false); break;
    case 11: SplitAtSource(run, true); break;
    default: break;  // 0, 1, 12, 13, 15: the texts as built
  }
  return true;
}

void string_operation::Store(Run& run) {
  std::string result = run.cur + ExpandForEvent(run.in, run.src);
  int32_t target = TargetId(run.in, run.option);
  if (IsNumberVariableId(target)) {
    run.in.SetNumber(target, LeadingDecimalInteger(result));
  } else {
    run.in.SetString(target, result);
  }
}
