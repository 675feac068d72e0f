/*
 * Picks forms, inputs, texts and the code out of pages and addresses by exact, case-sensitive
 * substring search, with no state between calls. A form goes through CutForm and ScanInputs; the
 * resulting inputs feed FormFields for the login, or SubmitChoices and then ConfirmationFields for
 * the confirmation. The remaining functions extract display text and handle redirect addresses.
 */
#include "api/auth/sign_in_page.h"

namespace {

constexpr char kCodeMarker[] = "authorization_code=";

// The text after the first `marker` up to the next quote, or "" without the marker.
std::string QuotedAfter(const std::string& element, const std::string& marker) {
  const std::size_t start = element.find(marker);
  if (start == std::string::npos) return {};
  const std::size_t from = start + marker.size();
  // Without a closing quote find() gives npos, and the huge count makes substr() stop at the end
  // of the element.
  return element.substr(from, element.find('"', from) - from);
}

}  // namespace

std::optional<std::string> CutForm(const std::string& page) {
  const std::size_t start = page.find("<form");
  if (start == std::string::npos) return std::nullopt;
  const std::size_t end = page.find("</form>", start);
  return page.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::vector<FormInput> ScanInputs(const std::string& form) {
  std::vector<FormInput> inputs;
  for (std::size_t start = form.find("<input"); start != std::string::npos;) {
    const std::size_t end = form.find("/>", start);
    FormInput input;
    input.element = form.substr(start, end == std::string::npos ? std::string::npos : end - start);
    input.name = QuotedAfter(input.element, "name=\"");
    input.value = QuotedAfter(input.element, "value=\"");
    inputs.push_back(std::move(input));
    // npos + 2 would wrap round to 1 and scan the form again from near its start, without end.
    if (end == std::string::npos) break;
    start = form.find("<input", end + 2);
  }
  return inputs;
}

std::map<std::string, std::string> FormFields(const std::vector<FormInput>& inputs) {
  std::map<std::string, std::string> fields;
  // An input without a name has nothing a browser would post.
  for (const FormInput& input : inputs)
    if (!input.name.empty()) fields[input.name] = input.value;
  return fields;
}

std::vector<std::string> SubmitChoices(const std::vector<FormInput>& inputs) {
  // Empty and repeated values are kept, so that the numbers shown to the user match the positions
  // here.
  std::vector<std::string> choices;
  for (const FormInput& input : inputs)
    if (input.IsSubmit()) choices.push_back(input.value);
  return choices;
}

std::map<std::string, std::string> ConfirmationFields(const std::vector<FormInput>& inputs,
                                                      const std::string& chosen) {
  std::string submit_name;
  // A first pass is needed because the last submit input's name must be known before any field is
  // filled. With submits a=Yes and b=No and "Yes" chosen, both write the same key and the result
  // is b=Yes alone.
  for (const FormInput& input : inputs)
    if (input.IsSubmit()) submit_name = input.name;
  std::map<std::string, std::string> fields;
  for (const FormInput& input : inputs) {
    const std::string& name = input.IsSubmit() ? submit_name : input.name;
    if (!name.empty()) fields[name] = input.IsSubmit() ? chosen : input.value;
  }
  return fields;
}

std::string TagText(const std::string& page, const std::string& tag) {
  const std::size_t open = page.find("<" + tag);
  if (open == std::string::npos) return {};
  // Skips any attributes of the opening tag. In `<h1 class="t">Hi</h1>` this is 13 and the closing
  // tag is at 16, so the result is the 2 characters from 14.
  const std::size_t text = page.find('>', open);
  if (text == std::string::npos) return {};
  const std::size_t close = page.find("</" + tag + ">", text);
  if (close == std::string::npos) return {};
  return page.substr(text + 1, close - text - 1);
}

std::vector<std::string> ListItems(const std::string& list) {
  std::vector<std::string> items;
  for (std::size_t start = list.find("<li>"); start != std::string::npos;) {
    const std::size_t end = list.find("</li>", start);
    // An item that is never closed is dropped, and the scan ends there.
    if (end == std::string::npos) break;
    items.push_back(list.substr(start + 4, end - start - 4));
    start = list.find("<li>", end);
  }
  return items;
}

std::string WithSecureScheme(std::string location) {
  if (const std::size_t plain = location.find("http://"); plain != std::string::npos)
    location.replace(plain, 7, "https://");
  return location;
}

std::optional<std::string> CodeInLocation(const std::string& location) {
  const std::size_t marker = location.find(kCodeMarker);
  if (marker == std::string::npos) return std::nullopt;
  // sizeof counts the terminating null, so 20 - 1 skips the marker's 19 characters. A marker at
  // the very end gives an empty string, not nullopt.
  return location.substr(marker + sizeof kCodeMarker - 1);
}
