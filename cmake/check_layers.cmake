# SPDX-License-Identifier: MIT
# The layer order, checked include by include:
#
#   files <- link <- device <- view <- pages <- app
#                                  <- print <- pages, cli
#                                  <- cli
#                                  <- gate (kvegate)
#   sim stands alone.
#
# A layer may include its own headers and those of the layers below it. Every
# file under src/<layer>/ is read; an include naming another layer's folder
# ("view/units.h", <view/units.h>, or "../view/units.h" by a relative path) is
# checked against that list. An include without a folder ("ui_form1.h", made
# by uic) stays in its own layer. A folder under src/ that is not in the list
# fails too, so a new layer cannot slip past the check.
#
#   cmake -D ROOT=<the folder holding src/> -P check_layers.cmake
#
# Each include out of order is printed as "src/<file>:<line>: #include ...",
# and the script fails.

cmake_minimum_required(VERSION 3.25)

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -D ROOT=<folder holding src/> -P check_layers.cmake")
endif()
get_filename_component(ROOT "${ROOT}" ABSOLUTE)
set(src "${ROOT}/src")
if(NOT IS_DIRECTORY "${src}")
  message(FATAL_ERROR "${src} is not a folder")
endif()

set(may_use_files files)
set(may_use_link files link)
set(may_use_device files link device)
set(may_use_view files link device view)
set(may_use_print files link device view print)
set(may_use_pages files link device view print pages)
set(may_use_app files link device view print pages app)
set(may_use_cli files link device view print cli)
set(may_use_gate files link device view gate)
set(may_use_sim sim)
set(layers files link device view print pages app cli gate sim)

set(broken "")

file(GLOB entries LIST_DIRECTORIES true RELATIVE "${src}" "${src}/*")
list(SORT entries)
foreach(entry IN LISTS entries)
  if(IS_DIRECTORY "${src}/${entry}" AND NOT entry IN_LIST layers)
    list(APPEND broken "src/${entry}: a folder the layer order does not know (add it to cmake/check_layers.cmake)")
  endif()
endforeach()

set(files_read 0)
foreach(layer IN LISTS layers)
  if(NOT IS_DIRECTORY "${src}/${layer}")
    continue()
  endif()
  file(GLOB_RECURSE sources LIST_DIRECTORIES false "${src}/${layer}/*")
  list(SORT sources)
  foreach(source IN LISTS sources)
    math(EXPR files_read "${files_read} + 1")
    file(RELATIVE_PATH shown "${ROOT}" "${source}")
    get_filename_component(folder "${source}" DIRECTORY)
    file(READ "${source}" content)
    # One list element per line: the characters that CMake's lists treat
    # specially cannot be part of an include we check.
    string(REGEX REPLACE "[][;\\\\]" "_" content "${content}")
    string(REPLACE "\n" ";" lines "${content}")
    set(number 0)
    foreach(line IN LISTS lines)
      math(EXPR number "${number} + 1")
      if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*([<\"])([^>\"]+)[>\"]")
        continue()
      endif()
      set(path "${CMAKE_MATCH_2}")
      set(used "")
      if(path MATCHES "^\\.\\.?/")
        get_filename_component(target "${folder}/${path}" ABSOLUTE)
        file(RELATIVE_PATH inside "${src}" "${target}")
        if(NOT inside MATCHES "^\\.\\./" AND inside MATCHES "^([^/]+)/")
          set(used "${CMAKE_MATCH_1}")
        endif()
      elseif(path MATCHES "^([^/]+)/")
        if(CMAKE_MATCH_1 IN_LIST layers)
          set(used "${CMAKE_MATCH_1}")
        endif()
      endif()
      if(used AND NOT used IN_LIST may_use_${layer})
        string(STRIP "${line}" directive)
        list(JOIN may_use_${layer} ", " allowed)
        list(APPEND broken "${shown}:${number}: ${directive}: ${layer} may not use ${used} (only ${allowed})")
      endif()
    endforeach()
  endforeach()
endforeach()

list(LENGTH broken count)
if(count GREATER 0)
  foreach(line IN LISTS broken)
    message(NOTICE "${line}")
  endforeach()
  message(FATAL_ERROR "layer order: ${count} out of order in ${files_read} files")
endif()
message(STATUS "layer order: ${files_read} files, every include in order")
