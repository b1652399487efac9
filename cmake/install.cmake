# `cmake --install` and the Debian packages (CPack), in two components:
#   runtime  the command in <prefix>/bin; what it finds from there (PHONE_FILES_DIR, set with the
#            layout in the top CMakeLists.txt) in <prefix>/lib/phone: images/ with the host
#            images and the phone images when this build has them, the window module and the
#            firmware library the command and the images link; the manual page (compressed, as
#            man reads it), the bash completion, the README, copyright and changelog.
#   dev      the kit for new programs: the platform and toolkit headers, the sources of the
#            toolkit, the fonts and the helper routines, the link script, the image check, the
#            cross toolchain file, the template of `phone new`, and the CMake package
#            (<prefix>/lib/cmake/Phone, which find_package(Phone) finds from PATH's prefix).
# Each binary finds the firmware library relative to itself, so the tree works under any prefix.
# The manual page and the bash completion are written by the command itself at each build.

install(TARGETS phone RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT runtime)
install(TARGETS phone_platform LIBRARY DESTINATION ${PHONE_FILES_DIR} COMPONENT runtime)
install(TARGETS kav pemblo LIBRARY DESTINATION ${PHONE_FILES_DIR}/images COMPONENT runtime)
set_target_properties(phone PROPERTIES INSTALL_RPATH "$ORIGIN/${PHONE_FILES_FROM_COMMAND}")
set_target_properties(kav pemblo PROPERTIES INSTALL_RPATH "$ORIGIN/..")
if(TARGET phone_window)
  install(TARGETS phone_window LIBRARY DESTINATION ${PHONE_FILES_DIR} COMPONENT runtime)
  set_target_properties(phone_window PROPERTIES INSTALL_RPATH "$ORIGIN")
endif()
if(PHONE_IMAGE_TARGETS)
  install(FILES ${PROJECT_BINARY_DIR}/images/kav.elf ${PROJECT_BINARY_DIR}/images/pemblo.elf
          DESTINATION ${PHONE_FILES_DIR}/images COMPONENT runtime)
endif()
# The manual page and the changelog compressed as Debian has them, when either component is
# installed; gzip -n: the same bytes at every build (no name, no time inside).
set(doc_dir ${CMAKE_INSTALL_DATADIR}/doc/phone-sim)
foreach(component runtime dev)
  install(CODE "
    foreach(file \"${PROJECT_BINARY_DIR}/phone.1\" \"${PROJECT_SOURCE_DIR}/kit/debian/changelog\")
      get_filename_component(name \"\${file}\" NAME)
      execute_process(COMMAND gzip -9 -n -c \"\${file}\" OUTPUT_FILE \"${PROJECT_BINARY_DIR}/\${name}.gz\"
                      RESULT_VARIABLE failed)
      if(failed)
        message(FATAL_ERROR \"gzip \${file} failed\")
      endif()
    endforeach()" COMPONENT ${component})
endforeach()
install(FILES ${PROJECT_BINARY_DIR}/phone.1.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1
        COMPONENT runtime)
install(FILES ${PROJECT_BINARY_DIR}/phone.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME phone
        COMPONENT runtime)
install(FILES README.md kit/debian/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${doc_dir} COMPONENT runtime)
install(FILES kit/debian/phone-sim.lintian-overrides DESTINATION
        ${CMAKE_INSTALL_DATADIR}/lintian/overrides RENAME phone-sim COMPONENT runtime)

# The kit. The sources keep the tree's layout under share/phone/kit/src, the headers under
# include/phone-kit (<phone.h>, <phone/...>, <ui/...>).
set(kit_dir ${CMAKE_INSTALL_DATADIR}/phone/kit)
install(DIRECTORY platform/include/ DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/phone-kit
        COMPONENT dev)
install(DIRECTORY ui DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/phone-kit COMPONENT dev
        FILES_MATCHING PATTERN "*.h")
install(DIRECTORY ui text DESTINATION ${kit_dir}/src COMPONENT dev FILES_MATCHING PATTERN "*.cpp"
        PATTERN "pemblo/layer.cpp" EXCLUDE)
install(DIRECTORY kit/runtime DESTINATION ${kit_dir}/src/kit COMPONENT dev)
install(FILES cmake/phone-image.ld cmake/arm-none-eabi-be.cmake DESTINATION ${kit_dir}
        COMPONENT dev)
install(PROGRAMS scripts/check-image DESTINATION ${kit_dir} COMPONENT dev)
install(DIRECTORY kit/template/ DESTINATION ${kit_dir}/template COMPONENT dev)
include(CMakePackageConfigHelpers)
write_basic_package_version_file(${PROJECT_BINARY_DIR}/PhoneConfigVersion.cmake
                                 COMPATIBILITY SameMajorVersion ARCH_INDEPENDENT)
install(FILES kit/PhoneConfig.cmake cmake/phone-kit.cmake
              ${PROJECT_BINARY_DIR}/PhoneConfigVersion.cmake
        DESTINATION lib/cmake/Phone COMPONENT dev)
install(FILES kit/debian/copyright ${PROJECT_BINARY_DIR}/changelog.gz
        DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/phone-sim-dev COMPONENT dev)

# Manual pages compressed as Debian keeps them (what dh_compress does): each page a component
# installs uncompressed (the kit's reference pages, say) is gzipped in place after the last
# install rule, and the install manifest names the compressed file.
function(_phone_compress_manual_pages)
  foreach(component runtime dev)
    install(CODE [[
      set(compressed "")
      foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
        # The manifest names files without DESTDIR (which CPack sets).
        if(file MATCHES "/share/man/man[0-9]/[^/]+[.][0-9][a-z]*$" AND EXISTS "$ENV{DESTDIR}${file}")
          execute_process(COMMAND gzip -9 -n -f "$ENV{DESTDIR}${file}" RESULT_VARIABLE failed)
          if(failed)
            message(FATAL_ERROR "gzip ${file} failed")
          endif()
          list(APPEND compressed "${file}")
        endif()
      endforeach()
      if(compressed)
        list(REMOVE_ITEM CMAKE_INSTALL_MANIFEST_FILES ${compressed})
        list(TRANSFORM compressed APPEND .gz)
        list(APPEND CMAKE_INSTALL_MANIFEST_FILES ${compressed})
      endif()]] COMPONENT ${component})
  endforeach()
endfunction()
cmake_language(DEFER DIRECTORY ${PROJECT_SOURCE_DIR} CALL _phone_compress_manual_pages)

# The packages install what this build made: `scripts/package` builds it first. (Without this,
# packaging would build every target, the tests included.)
set(CMAKE_SKIP_INSTALL_ALL_DEPENDENCY ON)

# The Debian packages: phone-sim (runtime) and phone-sim-dev (the kit, which needs the runtime's
# firmware library to link host images and its command to run them). dpkg-shlibdeps finds the
# libraries the binaries link (SDL2 for the window, libpng, giflib, the C++ runtime); the
# emulator is opened at run time and the character editor's font is a file, so those two are
# named here. The libraries in lib/phone are private: no shared-library files, no ldconfig.
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL runtime dev)
set(CPACK_PACKAGE_NAME phone-sim)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT "phone-sim team <phone-sim@example.org>")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "phone-sim team <phone-sim@example.org>")
set(CPACK_DEBIAN_PACKAGE_SECTION misc)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS ${PROJECT_BINARY_DIR}/platform)
set(CPACK_DEBIAN_PACKAGE_GENERATE_SHLIBS OFF)

set(CPACK_DEBIAN_RUNTIME_PACKAGE_NAME phone-sim)
set(CPACK_COMPONENT_RUNTIME_DESCRIPTION
    "Simulator of a 176 x 220 feature phone, with a calculator and a list editor
The phone command runs programs of a feature phone in a window or headless
from a script, as host images or as the phone's own ARM images on an
emulated CPU: kav, the resistor colour-code calculator, and pemblo, the
editor of BlackList.txt, or a program of your own (phone-sim-dev).")
set(runtime_depends unifont)
if(PHONE_HAVE_EMULATOR)
  # libunicorn.so.2 comes in Debian's libunicorn2.
  get_filename_component(emulator_file "${PHONE_EMULATOR_LIBRARY}" REALPATH)
  get_filename_component(emulator_file "${emulator_file}" NAME)
  string(REGEX REPLACE "^(lib[^.]+)\\.so\\.([0-9]+).*$" "\\1\\2" emulator_package "${emulator_file}")
  list(APPEND runtime_depends ${emulator_package})
endif()
list(JOIN runtime_depends ", " CPACK_DEBIAN_RUNTIME_PACKAGE_DEPENDS)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SUGGESTS bash-completion)
set(CPACK_DEBIAN_RUNTIME_PACKAGE_SHLIBDEPS ON)
# CPack calls ldconfig for any library under /usr/lib/*/: not for these (kit/debian/no-ldconfig.cmake).
set(CPACK_POST_BUILD_SCRIPTS ${PROJECT_SOURCE_DIR}/kit/debian/no-ldconfig.cmake)

set(CPACK_DEBIAN_DEV_PACKAGE_NAME phone-sim-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION devel)
set(CPACK_DEBIAN_DEV_PACKAGE_ARCHITECTURE all)
set(CPACK_COMPONENT_DEV_DESCRIPTION
    "Kit for writing programs for the phone simulator
The headers of the phone's platform, the toolkit and both fonts, the helper
routines the ARM cross compiler calls, the link script, the image check, a
CMake package whose function phone_add_program makes a program's host image
(.so) and phone image (.elf), and the template of `phone new`.")
set(CPACK_DEBIAN_DEV_PACKAGE_DEPENDS "phone-sim (= ${PROJECT_VERSION}), cmake, g++")
set(CPACK_DEBIAN_DEV_PACKAGE_RECOMMENDS "gcc-arm-none-eabi")
include(CPack)
