# Run with -DLIBRARY=<libkumulo.so> -DEXPECTED=<exported_symbols.txt> -P. Fails when the symbols
# that the library exports (demangled, as `nm -DC --defined-only` lists them) are not exactly
# those of the list: the interface of api/client.h and nothing else. Names that start with "__"
# belong to the compiler's runtime (a sanitizer's, for example) and are left out.
cmake_minimum_required(VERSION 3.25)

execute_process(COMMAND nm -DC --defined-only "${LIBRARY}" OUTPUT_VARIABLE listing
                COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" lines "${listing}")
set(exported "")
foreach(line IN LISTS lines)
  if(line MATCHES "^[0-9a-f]+ [A-Za-z] (.+)$")
    set(name "${CMAKE_MATCH_1}")
    if(NOT name MATCHES "^__")
      list(APPEND exported "${name}")
    endif()
  endif()
endforeach()
list(REMOVE_DUPLICATES exported)

file(STRINGS "${EXPECTED}" expected)
set(unexpected ${exported})
list(REMOVE_ITEM unexpected ${expected})
set(missing ${expected})
list(REMOVE_ITEM missing ${exported})
if(unexpected OR missing)
  list(JOIN unexpected "\n  " unexpected_text)
  list(JOIN missing "\n  " missing_text)
  message(FATAL_ERROR "the library's exported symbols differ from ${EXPECTED}\n"
                      "exported but not listed:\n  ${unexpected_text}\n"
                      "listed but not exported:\n  ${missing_text}")
endif()
