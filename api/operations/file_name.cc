/*
 * Judges a new item's name by its characters alone.
 */
#include "api/operations/file_name.h"

bool FilenameIsValid(std::wstring name) {
  // Emptiness is tested first because front() needs a character.
  return !name.empty() && name.front() != L'.' &&
         name.find_first_of(L"<>:\"/\\|?*") == std::wstring::npos;
}
