// The sign-in window, as a console dialogue: the user signs in with a web browser and hands the
// result back on standard input. Internal to the library.
#pragma once

#include <istream>
#include <ostream>
#include <string>

// The window of the service at `port` on the build's API host; used on the caller's thread.
class LoginKumulo {
 public:
  explicit LoginKumulo(int port) : port_(port) {}

  // Writes the service's sign-in address to standard error and asks on standard input for the
  // address the browser ended on, or the bare authorization code. Blocks until a line arrives.
  // Returns the code; an empty text means cancelled (an empty line or the end of input).
  std::wstring Login() const;

  // The same dialogue on the given streams.
  std::wstring Login(std::istream& in, std::ostream& out) const;

 private:
  int port_;
};

// The text that the sign-in window hands back (a wide string) as a narrow string.
std::string SystemStringToStdString(const std::wstring& str);

// The browser's sign-in address: the authenticate page of the service at `port` on the build's
// API host, with this client and its redirect URL.
std::string SignInAddress(int port);

// The code in what the user typed: everything after "authorization_code=" when the line holds it
// (the address the browser ended on), otherwise the line itself; blanks around it are dropped.
std::string CodeFromAnswer(const std::string& line);
