// The settings that make the library's clients reach a LocalService: every service listens on a
// port of its own, never the build's, so a test's API objects and HTTPS clients are made with
// these rather than with the defaults.
#pragma once

#include "api/client_settings.h"
#include "tests/support/service_fixture.h"

namespace kumulo_test {

// `settings` with the port of `service`.
inline ClientSettings SettingsFor(const LocalService& service, ClientSettings settings = {}) {
  settings.port = service.port();
  return settings;
}

}  // namespace kumulo_test
