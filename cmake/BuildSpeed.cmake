# What keeps a build from scratch short on a small machine (CI builds twice
# on two cores with an empty compiler cache): precompiled headers, line-table
# debug info, the test code built for a quick compile, and a fast linker.

option(VARN_PCH "Precompile the standard library and GoogleTest headers" ON)
set(VARN_DEBUG_INFO "lines" CACHE STRING
    "Debug info of the optimised builds: lines (enough for stack traces) or full")
set_property(CACHE VARN_DEBUG_INFO PROPERTY STRINGS lines full)

# ccache caches compilations that use a precompiled header only with this
# sloppiness; it is added to what the user's configuration already allows.
find_program(CCACHE_PROGRAM ccache)
find_program(VARN_ENV_PROGRAM env)
if(CCACHE_PROGRAM)
  set(VARN_LAUNCHER ${CCACHE_PROGRAM})
  if(VARN_PCH AND VARN_ENV_PROGRAM)
    execute_process(COMMAND ${CCACHE_PROGRAM} --get-config sloppiness
                    OUTPUT_VARIABLE VARN_CCACHE_SLOPPINESS OUTPUT_STRIP_TRAILING_WHITESPACE
                    ERROR_QUIET)
    string(REPLACE "," ";" VARN_CCACHE_SLOPPINESS "${VARN_CCACHE_SLOPPINESS}")
    list(APPEND VARN_CCACHE_SLOPPINESS pch_defines time_macros)
    list(REMOVE_ITEM VARN_CCACHE_SLOPPINESS "")
    list(REMOVE_DUPLICATES VARN_CCACHE_SLOPPINESS)
    list(JOIN VARN_CCACHE_SLOPPINESS "," VARN_CCACHE_SLOPPINESS)
    set(VARN_LAUNCHER ${VARN_ENV_PROGRAM} CCACHE_SLOPPINESS=${VARN_CCACHE_SLOPPINESS} ${CCACHE_PROGRAM})
  endif()
  set(CMAKE_CXX_COMPILER_LAUNCHER ${VARN_LAUNCHER})
  set(CMAKE_C_COMPILER_LAUNCHER ${VARN_LAUNCHER})
endif()

if(VARN_PCH)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    # ccache needs precompiled headers without the time they were made.
    add_compile_options("SHELL:-Xclang -fno-pch-timestamp")
  elseif(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # ccache's preprocessor pass then points at the precompiled header
    # instead of expanding every header in it again.
    add_compile_options(-fpch-preprocess)
  endif()
endif()

# Full debug info makes the optimised build's compiles and links much slower;
# line tables keep file and line in backtraces and sanitizer reports.
if(VARN_DEBUG_INFO STREQUAL "lines")
  foreach(lang C CXX)
    string(REGEX REPLACE "(^| )-g( |$)" " " CMAKE_${lang}_FLAGS_RELWITHDEBINFO "${CMAKE_${lang}_FLAGS_RELWITHDEBINFO}")
  endforeach()
  if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    add_compile_options($<$<CONFIG:RelWithDebInfo>:-gline-tables-only>)
  else()
    add_compile_options($<$<CONFIG:RelWithDebInfo>:-g1>)
  endif()
endif()

# The tests' own code needs no optimisation (the code under test keeps the
# build's), and compiles in half the time without it.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(VARN_TEST_CODE_OPTIONS $<$<CONFIG:RelWithDebInfo,Release>:-Og>)
else()
  set(VARN_TEST_CODE_OPTIONS $<$<CONFIG:RelWithDebInfo,Release>:-O0>)
endif()

include(CheckLinkerFlag)
check_linker_flag(CXX -fuse-ld=lld VARN_HAVE_LLD)
if(VARN_HAVE_LLD)
  add_link_options(-fuse-ld=lld)
endif()

# The standard headers nearly every file includes.
set(VARN_PCH_STD_HEADERS
    <algorithm> <array> <cmath> <cstdint> <cstdlib> <cstring> <deque> <filesystem>
    <functional> <limits> <map> <memory> <mutex> <optional> <string> <string_view>
    <utility> <vector>)

# Gives `target` precompiled headers: its own set, or those of `REUSE_FROM`
# (which must be compiled with the same flags).
function(varn_precompile target)
  cmake_parse_arguments(arg "" "REUSE_FROM" "HEADERS" ${ARGN})
  if(NOT VARN_PCH)
    return()
  endif()
  if(arg_REUSE_FROM)
    target_precompile_headers(${target} REUSE_FROM ${arg_REUSE_FROM})
  else()
    target_precompile_headers(${target} PRIVATE ${arg_HEADERS})
  endif()
endfunction()
