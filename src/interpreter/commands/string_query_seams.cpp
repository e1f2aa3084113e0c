#include "interpreter/commands/string_query_seams.h"

namespace {

int32_t NoSoundLength(const std::string&) { return -1; }

constexpr StringQuerySeams kPlaceholders{NoSoundLength};

}  // namespace

StringQuerySeams gStringQuerySeams = kPlaceholders;

void ResetStringQuerySeams() { gStringQuerySeams = kPlaceholders; }
