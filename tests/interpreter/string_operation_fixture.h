// The fixture of the string operation command's tests: the variable store
// of VariablesTest, a stand-in escape expander, and one command run at a time.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "interpreter/commands/string_operation.h"
#include "presentation/text_escapes.h"
#include "state/game_interpreter.h"
#include "state/variables_fixture.h"

namespace string_operation_test {

inline constexpr int32_t kNum0 = 2000000;
inline constexpr int32_t kNum1 = 2000001;
inline constexpr int32_t kStr0 = 3000000;  // the target in most cases
inline constexpr int32_t kStr1 = 3000001;  // the source variable
inline constexpr int32_t kStr5 = 3000005;
inline constexpr int32_t kVariant = 0x40000;
inline const std::string kBackslashCode("\x01\x02\x01", 3);

inline int32_t Op(int32_t code) { return code << 8; }

// Texts in these tests expand "\\v[1]" to the value of variable 1.
inline constexpr int32_t kVar1 = 2000001;

class StringOperationTest : public VariablesTest {
 protected:
  void SetUp() override {
    VariablesTest::SetUp();
    SetVariable(kVar1, 7);
    in_.mapId = 3;
    in_.mapEvent = 4;
    in_.commonEvent = -1;
  }
  void TearDown() override { VariablesTest::TearDown(); }
  // Runs one command 122 with the arguments after the code.
  uint8_t Run(std::vector<int32_t> args, std::vector<std::string> strings = {}) {
    command_.args = {122};
    command_.args.insert(command_.args.end(), args.begin(), args.end());
    command_.strings = std::move(strings);
    in_.currentCommand = &command_;
    return StringOperation(in_);
  }
  std::string Str(int32_t id) { return GetStringVariable(id); }

  Game_Interpreter in_;
  EventCommand command_;
};

}  // namespace string_operation_test
