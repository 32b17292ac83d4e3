# SPDX-License-Identifier: MIT
# The layer-order check run on fixture/, a tiny tree with one include out of
# order per way a layer can break it (upward, sideways, by a relative path,
# from the stand-alone simulator, from the layer still to be written) and a
# folder the order does not know, among includes that are in order. The
# check must fail and name exactly these, by file, line and include.
#
#   cmake -D CHECK=<check_layers.cmake> -D FIXTURE=<fixture folder> -P check_layers_test.cmake

execute_process(COMMAND "${CMAKE_COMMAND}" -D "ROOT=${FIXTURE}" -P "${CHECK}"
                RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(result EQUAL 0)
  message(FATAL_ERROR "the check passed a tree with includes out of order:\n${out}${err}")
endif()

set(expected
  "src/tools: a folder the layer order does not know (add it to cmake/check_layers.cmake)"
  "src/device/registers.cpp:5: #include \"view/units.h\": device may not use view (only files, link, device)"
  "src/view/units.h:6: #include \"../pages/page.h\": view may not use pages (only files, link, device, view)"
  "src/pages/page.cpp:4: #include \"app/form.h\": pages may not use app (only files, link, device, view, print, pages)"
  "src/app/form.cpp:4: #include \"cli/options.h\": app may not use cli (only files, link, device, view, print, pages, app)"
  "src/cli/main.cpp:3: #include \"pages/page.h\": cli may not use pages (only files, link, device, view, print, cli)"
  "src/gate/gate.cpp:2: #include \"app/form.h\": gate may not use app (only files, link, device, view, gate)"
  "src/sim/wire.cpp:4: #include \"link/port.h\": sim may not use link (only sim)")

string(REPLACE "\n" ";" lines "${err}")
set(reported "")
foreach(line IN LISTS lines)
  if(line MATCHES "^src/")
    list(APPEND reported "${line}")
  endif()
endforeach()

if(NOT reported STREQUAL expected)
  list(JOIN expected "\n  " want)
  list(JOIN reported "\n  " got)
  message(FATAL_ERROR "expected:\n  ${want}\nreported:\n  ${got}\nwhole output:\n${err}")
endif()
if(NOT err MATCHES "8 out of order in 9 files")
  message(FATAL_ERROR "the summary does not count what it read:\n${err}")
endif()
