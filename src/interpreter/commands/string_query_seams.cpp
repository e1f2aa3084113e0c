/*
 * Keeps the live seams, which start as placeholders and are reset to them; the picture placeholder
 * answers no picture.
 */
#include "interpreter/commands/string_query_seams.h"

namespace {

std::optional<std::string> NoPicture(int32_t) { return std::nullopt; }

constexpr StringQuerySeams kPlaceholders{NoPicture};

}  // namespace

StringQuerySeams gStringQuerySeams = kPlaceholders;

void ResetStringQuerySeams() { gStringQuerySeams = kPlaceholders; }
