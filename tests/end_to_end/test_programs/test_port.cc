/*
 * Turns an environment variable's text into a port number, or exits the process.
 */
#include "tests/end_to_end/test_programs/test_port.h"

#include <cstdlib>
#include <iostream>
#include <string>

int TestPort() {
  const char* value = std::getenv(kTestPortVariable);
  const std::string text = value ? value : "";
  // Five digits at most keep std::stoi from throwing; 70000 passes here and fails the range check.
  if (!text.empty() && text.size() <= 5 &&
      text.find_first_not_of("0123456789") == std::string::npos) {
    const int port = std::stoi(text);
    if (port > 0 && port < 65536) return port;
  }
  std::cerr << kTestPortVariable << " must name the service's port, not '" << text << "'\n";
  std::exit(125);
}
