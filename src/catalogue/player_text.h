// The player's own texts, which the message catalogue does not hold (it
// keeps the texts the games' authors know): in the language of the game's
// messages like every other text of the player.
#pragma once

#include "catalogue/message_catalogue.h"

// The Japanese text in language 0, else the English one.
inline const char* PlayerText(const char* japanese, const char* english) {
  return gMessageLanguage == 0 ? japanese : english;
}
