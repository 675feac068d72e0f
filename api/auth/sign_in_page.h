// Plain text search over the service's sign-in pages, as the console sign-in reads them. Nothing
// is HTML-decoded: names, values and texts are taken as they stand in the page source. Internal
// to the library.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

// One "<input" element of a form: its text up to (not including) the closing "/>".
struct FormInput {
  std::string element;
  std::string name;   // after the first name=" up to the next quote; empty when there is none
  std::string value;  // after the first value=" up to the next quote; empty when there is none
  bool IsSubmit() const { return element.find("type=\"submit\"") != std::string::npos; }
};

// The text from the first "<form" up to the first "</form>" (or the page's end); nullopt when
// the page has no "<form".
std::optional<std::string> CutForm(const std::string& page);

// The form's input elements in page order. An element without a "/>" runs to the end of the form.
std::vector<FormInput> ScanInputs(const std::string& form);

// Every named input as name -> value; a later input replaces an earlier one of the same name.
std::map<std::string, std::string> FormFields(const std::vector<FormInput>& inputs);

// The values of the submit inputs, in page order: the answers a confirmation form offers.
std::vector<std::string> SubmitChoices(const std::vector<FormInput>& inputs);

// The fields posted when the button with value `chosen` is pressed: every named input with its
// value, except that submit inputs are posted under the name of the last submit input, with
// `chosen` as their value.
std::map<std::string, std::string> ConfirmationFields(const std::vector<FormInput>& inputs,
                                                      const std::string& chosen);

// The text between the ">" that closes the first "<tag" and the first "</tag>" after it; empty
// when the page lacks either.
std::string TagText(const std::string& page, const std::string& tag);

// The texts from each "<li>" to the next "</li>", in order.
std::vector<std::string> ListItems(const std::string& list);

// `location` with its first "http://" turned into "https://": the service's redirects name the
// plain scheme although it answers on TLS only.
std::string WithSecureScheme(std::string location);

// Everything after "authorization_code=" in `location`, undecoded and with whatever follows the
// code; nullopt when the marker is missing.
std::optional<std::string> CodeInLocation(const std::string& location);
