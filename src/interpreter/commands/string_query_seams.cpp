#include "interpreter/commands/string_query_seams.h"

namespace {

int32_t NoSoundLength(const std::string&) { return -1; }
std::optional<std::string> NoPicture(int32_t) { return std::nullopt; }

constexpr StringQuerySeams kPlaceholders{NoSoundLength, NoPicture};

}  // namespace

StringQuerySeams gStringQuerySeams = kPlaceholders;

void ResetStringQuerySeams() { gStringQuerySeams = kPlaceholders; }
