#include "platform/shared_library.h"

#include <dlfcn.h>

bool SharedLibraries::OpenFirstOf(std::initializer_list<const char*> names) {
  for (const char* name : names) {
    if (void* handle = dlopen(name, RTLD_NOW | RTLD_LOCAL)) {
      handles_.push_back(handle);
      return true;
    }
  }
  return false;
}

void* SharedLibraries::Find(const char* symbol) const {
  // A handle finds the symbols of the libraries its library brought too.
  for (void* handle : handles_) {
    if (void* address = dlsym(handle, symbol)) return address;
  }
  return nullptr;
}
