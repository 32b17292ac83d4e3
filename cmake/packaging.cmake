# SPDX-License-Identifier: MIT
# A Debian package of the three programs with the desktop entry and the icon:
# scripts/package builds it. Library dependencies come from dpkg-shlibdeps;
# what is loaded at run time without being linked is named by hand.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME kveconf)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "kveconf")
# Whoever builds the package for a distribution names themselves here.
set(KVE_MAINTAINER "kveconf maintainers <kveconf@localhost>"
    CACHE STRING "The package's maintainer, as Name <address>")
set(CPACK_PACKAGE_CONTACT "${KVE_MAINTAINER}")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The libraries come from shlibdeps (Debian's libqt6gui6 carries the xcb and
# offscreen platform plugins); the translations give the standard buttons
# their Russian texts.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-translations-l10n")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "service and configuration tool for KVE 20 MB / Varnek100 pressure transmitters")
# Only the long text: CPack puts the summary above it and indents each line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"kveconf reads and writes every setting of a pressure transmitter of the
KVE 20 MB / Varnek100 family over Modbus RTU on a serial line (usually an
RS-485 USB adapter): the measured value once or cyclically, sensor and ADC
settings, zero and span trimming, calibration polynomials, link parameters,
and a search of the bus for devices.

The package holds the window (kveconf), a command-line tool for scripted
service work (kvectl) and a virtual transmitter for learning and testing
without hardware (kvesim).

To use a serial port the user must be allowed to open it: on Debian, add
the user to the dialout group (adduser USER dialout) and log in again.")
# Shipped without symbols, as Debian expects of a binary package.
set(CPACK_STRIP_FILES ON)
# What a distribution expects beside the programs: the licence in Debian's
# machine-readable form, the changelog and the AppStream description, which
# software centres show.
find_program(GZIP_PROGRAM gzip REQUIRED)
configure_file(${PROJECT_SOURCE_DIR}/share/debian/changelog ${PROJECT_BINARY_DIR}/doc/changelog @ONLY)
add_custom_command(OUTPUT ${PROJECT_BINARY_DIR}/doc/changelog.gz
                   COMMAND ${GZIP_PROGRAM} -9nkf ${PROJECT_BINARY_DIR}/doc/changelog
                   DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog
                   VERBATIM)
add_custom_target(package_changelog ALL DEPENDS ${PROJECT_BINARY_DIR}/doc/changelog.gz)
install(FILES ${PROJECT_SOURCE_DIR}/share/debian/copyright ${PROJECT_BINARY_DIR}/doc/changelog.gz
        DESTINATION share/doc/kveconf)
configure_file(${PROJECT_SOURCE_DIR}/share/kveconf.metainfo.xml
               ${PROJECT_BINARY_DIR}/metainfo/example.kveconf.kveconf.metainfo.xml @ONLY)
if(TARGET kveconf)
  install(FILES ${PROJECT_BINARY_DIR}/metainfo/example.kveconf.kveconf.metainfo.xml DESTINATION share/metainfo)
endif()
install(FILES ${PROJECT_SOURCE_DIR}/share/lintian-overrides DESTINATION share/lintian/overrides RENAME kveconf)
include(CPack)
