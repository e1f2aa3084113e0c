// Libraries the player loads when a game first needs them rather than at
// start-up (libcurl, FFmpeg, the MIDI synthesiser, ...). Each such library's
// calls go through a table of function pointers, one member a function; this
// opens the library and fills the table from it.
#pragma once

#include <initializer_list>
#include <vector>

class SharedLibraries {
 public:
  // Opens the first of `names` that loads (the name of the ABI the headers
  // describe first, say, then a development name); false when none loads.
  // Each library opened stays loaded for the rest of the run.
  bool OpenFirstOf(std::initializer_list<const char*> names);
  // The address of `symbol` in the libraries opened so far, or in a library
  // one of them brought with it; null when none has it.
  void* Find(const char* symbol) const;
  // Sets `function` to the symbol of that name; false when none has it.
  template <class Function>
  bool Find(const char* symbol, Function& function) const {
    function = reinterpret_cast<Function>(Find(symbol));
    return function != nullptr;
  }

 private:
  std::vector<void*> handles_;
};

// A table's member for each function of a list: VARN_X_FUNCTIONS(VARN_LIBRARY_MEMBER).
#define VARN_LIBRARY_MEMBER(name) decltype(&::name) name = nullptr;
// Fills a table's member for each function of a list, with `libraries` (a
// SharedLibraries), `table` and `complete` (a bool, left false when a
// function is missing) in scope: VARN_X_FUNCTIONS(VARN_LIBRARY_FIND).
#define VARN_LIBRARY_FIND(name) complete = libraries.Find(#name, table.name) && complete;
