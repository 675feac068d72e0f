#include "api/auth/login_window.h"

#include <iostream>
#include <map>

#include "api/auth/sign_in_page.h"
#include "api/http/url.h"
#include "api/operations/api_constants.h"
#include "api/text.h"
#include "platform/standard_streams.h"

namespace {

constexpr char kBlanks[] = " \t\r\n";

}  // namespace

std::wstring LoginKumulo::Login() const {
  std::wstring code = Login(std::cin, std::cerr);
  // A typed answer ends its line on the terminal; one from a pipe or a file does not.
  if (!platform::StandardInputIsTerminal()) std::cerr << std::endl;
  return code;
}

std::wstring LoginKumulo::Login(std::istream& in, std::ostream& out) const {
  out << "Sign in with a web browser at this address:\n"
      << SignInAddress(port_) << "\n"
      << "then enter the address the browser ended on, or the code alone (an empty line cancels): "
      << std::flush;
  std::string line;
  if (!std::getline(in, line)) return {};
  return UTF8toWideChar(CodeFromAnswer(line));
}

std::string SystemStringToStdString(const std::wstring& str) { return WideChartoUTF8(str); }

std::string SignInAddress(int port) {
  const std::map<std::string, std::string> query{{"client_id", ClientID},
                                                 {"redirect", API_redirect}};
  return std::string("https://") + build_settings::api_host + ":" + std::to_string(port) +
         API_authenticate + CreateQueryURI(query, false);
}

std::string CodeFromAnswer(const std::string& line) {
  // The code runs to the end of the address, as the console sign-in takes it.
  const std::string code = CodeInLocation(line).value_or(line);
  const std::size_t first = code.find_first_not_of(kBlanks);
  if (first == std::string::npos) return {};
  return code.substr(first, code.find_last_not_of(kBlanks) - first + 1);
}
