# Checks that includes run one way: a file under src/<floor>/ includes headers
# of its own floor and of the floors below it only.
#   cmake -DROOT=<source tree> -P tools/check_layering.cmake
# Fails naming every include that reaches up. Each floor is a library of its
# own (CMakeLists.txt reads the list below); a lower floor that must call up
# owns a small interface that the shell installs at start-up
# (data/error_report.h, world/event_runner.h, state/service_values.h, ...),
# and the floor_symbols test checks the linked symbols the same way.

# The floors, lowest first (one line: CMakeLists.txt and review scripts read
# it). The platform serves everything; the catalogue of messages sits just
# above it; data holds the loaders and the error reporter they report to;
# state the variables, the game state and the interpreter record that state
# holds; input and sound are services the windows, the map and the
# interpreter call; presentation (text, windows, pictures) is used by the
# download, the world, the interpreter and the shell; the interpreter runs
# the world's events; the shell (app) starts, loops and installs.
set(VARN_FLOORS platform catalogue data state input sound presentation download world interpreter app)

if(NOT DEFINED ROOT)
  message(FATAL_ERROR "check_layering: set ROOT to the source tree")
endif()

file(GLOB_RECURSE files RELATIVE "${ROOT}/src" "${ROOT}/src/*.h" "${ROOT}/src/*.cpp")
set(failures 0)
foreach(file IN LISTS files)
  string(REGEX MATCH "^[^/]+" floor "${file}")
  list(FIND VARN_FLOORS "${floor}" rank)
  if(rank LESS 0 OR floor STREQUAL file)
    continue()  # src/main.cpp and folders outside the floors
  endif()
  file(STRINGS "${ROOT}/src/${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[^\"]+\"")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" header "${line}")
    string(REGEX MATCH "^[^/]+" target "${header}")
    list(FIND VARN_FLOORS "${target}" targetRank)
    if(targetRank GREATER rank)
      message("src/${file}: includes ${header} (${target} is above ${floor})")
      math(EXPR failures "${failures} + 1")
    endif()
  endforeach()
endforeach()

if(failures GREATER 0)
  message(FATAL_ERROR "${failures} include(s) reach a higher floor; floors from the bottom: ${VARN_FLOORS}")
endif()
list(LENGTH files count)
message("includes of ${count} files run one way: ${VARN_FLOORS}")
