/*
 * Recognises a target that names one path and words the note about it.
 */
#include "diff/select/directory_hint.h"

bool NamesOnePath(const param::search_param& side, const TargetSplit& split) {
  const std::wstring& target = split.target;
  return !side.regex && !target.empty() && !target.ends_with(L'\\') &&
         target.find_first_of(L"*?") == std::wstring::npos;
}

void WriteDirectoryHint(const param::search_param& side, Console& console) {
  console.WriteErr(L"note: " + side.target +
                   L" is a directory; end it with / to list what it holds\n");
}
