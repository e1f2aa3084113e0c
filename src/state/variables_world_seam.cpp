#include "state/variables_world_seam.h"

namespace {

// No map: no id, no events, no followers; the changes act on nothing.
constexpr VariablesWorldSeam kNoWorld{
    [] { return -1; },
    [](int32_t) { return -1; },
    [] { return 0; },
    [](VariableCharacterRef, CharacterIntField) { return 0; },
    [](VariableCharacterRef, CharacterIntField, int32_t) {},
    [](VariableCharacterRef) {},
    [](VariableCharacterRef, int32_t, int32_t) {},
    [](VariableCharacterRef) { return std::string(); },
    [](VariableCharacterRef, const std::string&) {},
    [](int32_t) { return 0; },
    [](uint8_t) {},
    [](int32_t) { return 0; },
    [](int32_t, int32_t) {},
    [](int32_t) { return 0; },
    [](int32_t) { return 0; },
    [] {},
    [] {},
};

}  // namespace

VariablesWorldSeam gVariablesWorld = kNoWorld;
