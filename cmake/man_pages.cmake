# SPDX-License-Identifier: MIT
# The manual pages, compressed as Debian installs them.
find_program(GZIP_PROGRAM gzip REQUIRED)
set(man_pages)
foreach(page kveconf kvectl kvesim kvegate)
  set(source ${PROJECT_SOURCE_DIR}/share/man/${page}.1)
  set(packed ${PROJECT_BINARY_DIR}/man/${page}.1.gz)
  add_custom_command(OUTPUT ${packed}
                     COMMAND ${CMAKE_COMMAND} -E copy ${source} ${PROJECT_BINARY_DIR}/man/${page}.1
                     COMMAND ${GZIP_PROGRAM} -9nf ${PROJECT_BINARY_DIR}/man/${page}.1
                     DEPENDS ${source}
                     COMMENT "Compressing the manual page ${page}(1)"
                     VERBATIM)
  list(APPEND man_pages ${packed})
endforeach()
add_custom_target(man_pages ALL DEPENDS ${man_pages})
install(FILES ${man_pages} DESTINATION share/man/man1)
