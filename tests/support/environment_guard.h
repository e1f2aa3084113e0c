// Environment variables a test changes: unset for the guard's life, then put
// back as they were.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

// Saves and unsets the named environment variables on construction. On destruction it sets each
// saved value back and unsets those that had no value. Copying is deleted, so the restore runs
// only once.
class EnvironmentGuard {
 public:
  explicit EnvironmentGuard(std::vector<std::string> names) : names_(std::move(names)) {
    for (const std::string& name : names_) {
      const char* value = std::getenv(name.c_str());
      // nullopt marks a variable that was not set, so the destructor unsets it rather than setting
      // it to an empty value.
      saved_.push_back(value ? std::optional<std::string>(value) : std::nullopt);
      ::unsetenv(name.c_str());
    }
  }
  ~EnvironmentGuard() {
    for (size_t i = 0; i < names_.size(); ++i) {
      if (saved_[i]) {
        ::setenv(names_[i].c_str(), saved_[i]->c_str(), 1);
      } else {
        ::unsetenv(names_[i].c_str());
      }
    }
  }
  EnvironmentGuard(const EnvironmentGuard&) = delete;
  EnvironmentGuard& operator=(const EnvironmentGuard&) = delete;

 private:
  std::vector<std::string> names_;
  std::vector<std::optional<std::string>> saved_;
};
