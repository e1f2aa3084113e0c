// The string operation command (code 122): a text built from a literal, a
// string variable or typed input, combined with a target variable by one of
// sixteen operations. Shared by the files of the command: the run's texts
// and the helpers its file, folder and query operations use.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "data/text/text_utils.h"
#include "interpreter/event_text.h"
#include "presentation/text_escapes.h"

struct Game_Interpreter;
struct EventCommand;

// Runs the interpreter's current command (code 122): 1 = done, 0 = run
// again next frame (another string input is open).
uint8_t StringOperation(Game_Interpreter& in);

namespace string_operation {

// The texts of one run: cur, the target's text (empty for operations that
// do not read it), and src, the source text; the store step writes cur + src.
struct Run {
  Game_Interpreter& in;
  const EventCommand& command;
  int32_t option = 0;        // args[2]
  int32_t encodingMode = 0;  // args[4], 0 when the command has fewer than five
  std::string cur;
  std::string src;
};

// What an operation leaves to do: the store step, or nothing (the command
// ends with the target unchanged).
enum class Next : uint8_t { Store, End };

// The command's steps, which StringOperation runs in order.
// 1 and 2: the option from the command, then the target's text (for the
// operations that start from it) and the source text. False when the source
// is typed input and another input is open (the command runs again next
// frame); with typed input opened both texts are left empty.
bool ReadTexts(Run& run);
// 3: an operation that works inside the variables. False, with the run
// unchanged, for the file, folder and query operations (5, 6, 7 and 14
// without the variant bit), which StringOperation runs itself.
bool RunVariableTextOperation(Run& run);
// The operation's code (0..15) of the run's option.
int32_t OperationCodeOf(const Run& run);
// 4: cur + the expanded src into the target (a number variable takes the
// text's leading decimal integer).
void Store(Run& run);

// Operation 5: a special query, or a text file read into src.
Next QueryOrReadTextFile(Run& run);
// The text-file read of operation 5.
Next ReadTextFile(Run& run);
// Operation 6: cur written into the file src names.
Next WriteTextFile(Run& run);
// Operation 7: the names in the folder src names.
Next ListFolder(Run& run);
// Operation 14: the file src names, as Base64.
Next ReadFileAsBase64(Run& run);

// Shared helpers.
bool IsTestPlay();
// True when the name holds ":" or "..", the names the command refuses
// before anything else.
bool HasDriveOrParentStep(std::string_view name);
// The report of a read, Base64 or write path with ":" or "..", in test play only.
void ReportAbsoluteOrParentPath();
// Reads a whole file through the data-file layer (archives included); false
// when it cannot be opened. At most `limit` bytes are read; `truncated` tells
// whether the file held more.
bool ReadWholeFile(const std::string& path, size_t limit, std::string& bytes, bool& truncated);

}  // namespace string_operation
