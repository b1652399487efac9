# find_package(Phone): the kit for phone programs, installed under <prefix>/lib/cmake/Phone
# (CMake finds it from the prefix of `phone` on PATH). It gives phone_add_program() and the
# libraries Phone::toolkit, Phone::stroke_font and Phone::bitmap_font (phone-kit.cmake says
# what each is), and PHONE_COMMAND, the `phone` command of the same prefix, to run and test.
get_filename_component(_phone_prefix "${CMAKE_CURRENT_LIST_DIR}/../../.." ABSOLUTE)
set(PHONE_KIT_INSTALLED ON)
set(PHONE_KIT_INCLUDE_DIRS ${_phone_prefix}/include/phone-kit)
set(PHONE_KIT_SOURCES ${_phone_prefix}/share/phone/kit/src)
set(PHONE_KIT_FILES ${_phone_prefix}/share/phone/kit)
set(PHONE_KIT_CHECK_IMAGE ${_phone_prefix}/share/phone/kit/check-image)
set(PHONE_KIT_HEADERS ${_phone_prefix}/include/phone-kit/phone)
set(PHONE_COMMAND ${_phone_prefix}/bin/phone)
if(NOT PHONE_IMAGES_ONLY AND NOT TARGET Phone::platform)
  # The firmware library that the `phone` command runs host images with: host images link it
  # (the phone build, in the kit's cross toolchain, links none).
  add_library(Phone::platform SHARED IMPORTED)
  set_target_properties(Phone::platform PROPERTIES
    IMPORTED_LOCATION ${_phone_prefix}/lib/phone/libphone_platform.so
    IMPORTED_SONAME libphone_platform.so)
endif()
set(PHONE_KIT_PLATFORM Phone::platform)
include(${CMAKE_CURRENT_LIST_DIR}/phone-kit.cmake)
unset(_phone_prefix)
