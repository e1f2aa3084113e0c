// Placeholders for the command families whose handlers are still to come:
// each ends the way its commands end and changes nothing.
#include "interpreter/commands/command_families.h"

#define VARN_PENDING_FAMILY(Name)                                            \
  CommandResult Name(Game_Interpreter& /*in*/, int32_t /*code*/, CommandResult kind) { return kind; }

VARN_PENDING_FAMILY(RunMessageCommand)
VARN_PENDING_FAMILY(RunSpecialTextCommand)

#undef VARN_PENDING_FAMILY
