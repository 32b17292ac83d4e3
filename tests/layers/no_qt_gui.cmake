# SPDX-License-Identifier: MIT
# kvectl starts on Qt Core alone: among the libraries the dynamic loader maps
# for it (ldd: the whole tree, not only its own NEEDED entries) there is no
# Qt Gui. Qt Core must be there, or ldd did not read the program at all.
#
#   cmake -D PROGRAM=<kvectl> -P no_qt_gui.cmake

execute_process(COMMAND ldd "${PROGRAM}" RESULT_VARIABLE rc OUTPUT_VARIABLE libraries ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "ldd ${PROGRAM} failed (${rc}): ${err}")
endif()
if(NOT libraries MATCHES "libQt6Core")
  message(FATAL_ERROR "ldd ${PROGRAM} names no Qt Core:\n${libraries}")
endif()
if(libraries MATCHES "libQt6(Gui|Widgets|OpenGL|DBus)[^\n]*")
  message(FATAL_ERROR "${PROGRAM} loads ${CMAKE_MATCH_0} at start-up:\n${libraries}")
endif()
