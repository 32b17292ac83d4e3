# SPDX-License-Identifier: MIT
# Checks one manual page against its program's --help: groff renders the page
# without a single warning, and both name the same long options (--word),
# so an option added to one and forgotten in the other fails here.
#   cmake -D PROGRAM=path/to/kvectl -D PAGE=share/man/kvectl.1 -P check_man_page.cmake
foreach(var PROGRAM PAGE)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_man_page: ${var} not given")
  endif()
endforeach()

find_program(GROFF groff)
if(NOT GROFF)
  message(FATAL_ERROR "check_man_page: groff is missing (Debian: groff-base; scripts/bootstrap installs it)")
endif()
execute_process(COMMAND ${GROFF} -ww -z -man -Kutf8 -Tutf8 ${PAGE}
                RESULT_VARIABLE rendered ERROR_VARIABLE warnings)
if(NOT rendered EQUAL 0 OR NOT warnings STREQUAL "")
  message(FATAL_ERROR "${PAGE} does not render cleanly:\n${warnings}")
endif()

execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help ERROR_VARIABLE help_err RESULT_VARIABLE help_rc)
if(NOT help_rc EQUAL 0)
  message(FATAL_ERROR "${PROGRAM} --help failed (${help_rc}): ${help_err}")
endif()
file(READ ${PAGE} page)
string(REPLACE "\\-" "-" page "${page}")
string(REPLACE "\\fB" "" page "${page}")
string(REPLACE "\\fR" "" page "${page}")
string(REPLACE "\\fI" "" page "${page}")
string(REPLACE "\\fP" "" page "${page}")

function(long_options text out)
  string(REGEX MATCHALL "--[a-z][a-z0-9-]*[a-z0-9]" found "${text}")
  list(REMOVE_DUPLICATES found)
  list(SORT found)
  set(${out} "${found}" PARENT_SCOPE)
endfunction()
long_options("${help}" in_help)
long_options("${page}" in_page)

set(missing_in_page ${in_help})
list(REMOVE_ITEM missing_in_page ${in_page})
set(missing_in_help ${in_page})
list(REMOVE_ITEM missing_in_help ${in_help})
if(missing_in_page OR missing_in_help)
  message(FATAL_ERROR "${PAGE} and ${PROGRAM} --help disagree:\n"
                      "  in --help only: ${missing_in_page}\n  in the page only: ${missing_in_help}")
endif()
list(LENGTH in_help n)
message(STATUS "${PAGE}: renders cleanly, the same ${n} options as --help")
