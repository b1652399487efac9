# `cmake --install` and the Debian package (CPack). The command goes to <prefix>/bin; what it
# finds from there (PHONE_FILES_DIR, set with the layout in the top CMakeLists.txt) to
# <prefix>/lib/phone: images/ with the host images and the phone images when this build has
# them, the window module and the firmware library the command and the images link. Each
# binary finds the firmware library relative to itself, so the tree works under any prefix.
# The manual page and the bash completion are written by the command itself at each build.

install(TARGETS phone RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS phone_platform LIBRARY DESTINATION ${PHONE_FILES_DIR})
install(TARGETS kav_image pemblo_image LIBRARY DESTINATION ${PHONE_FILES_DIR}/images)
set_target_properties(phone PROPERTIES INSTALL_RPATH "$ORIGIN/${PHONE_FILES_FROM_COMMAND}")
set_target_properties(kav_image pemblo_image PROPERTIES INSTALL_RPATH "$ORIGIN/..")
if(TARGET phone_window)
  install(TARGETS phone_window LIBRARY DESTINATION ${PHONE_FILES_DIR})
  set_target_properties(phone_window PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()
if(PHONE_IMAGE_TARGETS)
  install(FILES ${PROJECT_BINARY_DIR}/images/kav.elf ${PROJECT_BINARY_DIR}/images/pemblo.elf
          DESTINATION ${PHONE_FILES_DIR}/images)
endif()
install(FILES ${PROJECT_BINARY_DIR}/phone.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
install(FILES ${PROJECT_BINARY_DIR}/phone.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME phone)

# The package installs what this build made: `scripts/package` builds it first. (Without this,
# packaging would build every target, the tests included.)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# The Debian package. dpkg-shlibdeps finds the libraries the binaries link (SDL2 for the
# window, libpng, giflib, the C++ runtime); the emulator is opened at run time and the
# character editor's font is a file, so those two are named here.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME phone-sim)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
    "Phone simulator with a resistor calculator and a list editor for a 176 x 220 phone")
set(CPACK_PACKAGE_DESCRIPTION
    "The phone command runs two programs of a feature phone (kav, the resistor colour-code \
calculator, and pemblo, the editor of BlackList.txt) in a window or headless from a script, \
as host images or as the phone's own ARM images on an emulated CPU.")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "phone-sim team <phone-sim@localhost>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/platform)
set(runtime_depends unifont)
if(PHONE_HAVE_EMULATOR)
  # libunicorn.so.2 comes in Debian's libunicorn2.
  get_filename_component(emulator_file "${PHONE_EMULATOR_LIBRARY}" REALPATH)
  get_filename_component(emulator_file "${emulator_file}" NAME)
  string(REGEX REPLACE "^(lib[^.]+)\\.so\\.([0-9]+).*$" "\\1\\2" emulator_package "${emulator_file}")
  list(APPEND runtime_depends ${emulator_package})
endif()
list(JOIN runtime_depends ", " CPACK_DEBIAN_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS bash-completion)
include(CPack)
