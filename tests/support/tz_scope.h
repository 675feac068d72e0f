// Pins the time zone for the lifetime of a test and restores the previous setting after it.
#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

class TzScope {
 public:
  explicit TzScope(const char* zone) {
    if (const char* old = std::getenv("TZ")) saved_ = old;
    setenv("TZ", zone, 1);
    tzset();
  }
  ~TzScope() {
    if (saved_) {
      setenv("TZ", saved_->c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }

 private:
  std::optional<std::string> saved_;
};
