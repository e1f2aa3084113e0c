// Shared by the Database loaders (the game load and the restore from a save).
#pragma once

#include <string>
#include <vector>

#include "data/database/database.h"
#include "data/database/database_io.h"

// The message box of a .dat or .project that cannot be opened, then the end
// of the program (exit code 1). Never returns.
[[noreturn]] void EndForMissingDatabaseFile(const std::string& path);

// Reads a whole .project file into `types` (replacing them). A missing file
// ends the program; false when the file is damaged (the definitions read so
// far stay).
bool ReadDatabaseProject(const std::string& path, std::vector<DbType>& types);
