# Program code (kav, pemblo, ui, text) is phone code, built with the kit of cmake/phone-kit.cmake
# as any new program is: Phone::program carries its rules (`program_code` here), and
# phone_add_program() makes a program's images. Project headers are included from the project
# root (<ui/...>, <kav/src/kav/...>) and the platform's as <phone/...>.

set(PHONE_KIT_INSTALLED OFF)
set(PHONE_KIT_INCLUDE_DIRS ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform/include)
set(PHONE_KIT_SOURCES ${PROJECT_SOURCE_DIR})
set(PHONE_KIT_FILES ${PROJECT_SOURCE_DIR}/cmake)
set(PHONE_KIT_CHECK_IMAGE ${PROJECT_SOURCE_DIR}/scripts/check-image)
set(PHONE_KIT_HEADERS ${PROJECT_SOURCE_DIR}/platform/include/phone)
set(PHONE_KIT_PLATFORM phone_platform)
# The programs' images go where the `phone` command of this build finds them.
set(PHONE_IMAGES_DIR ${PROJECT_BINARY_DIR}/images)
# This tree's phone images are its small ones in every build (the sanitizer build is Debug).
set(PHONE_CROSS_BUILD_TYPE MinSizeRel)
include(${CMAKE_CURRENT_LIST_DIR}/phone-kit.cmake)
add_library(program_code ALIAS phone_program)

# phone_image(NAME OBJECT_LIBRARY): the tests' small images, NAME.so on the host (target
# NAME_image, in images/), NAME.elf in the cross build, made as programs' images are.
function(phone_image name objects)
  if(PHONE_WEB)
    return()
  endif()
  if(PHONE_IMAGES_ONLY)
    _phone_elf_image(${name}_image ${objects})
  else()
    _phone_host_image(${name}_image ${objects} ${PROJECT_BINARY_DIR}/images)
  endif()
  set_target_properties(${name}_image PROPERTIES OUTPUT_NAME ${name})
endfunction()

# phone_program(NAME ...): phone_add_program(NAME ...), and NAME_image, the name by which this
# tree's tests know the image.
function(phone_program name)
  phone_add_program(${name} ${ARGN})
  if(PHONE_IMAGES_ONLY)
    add_executable(${name}_image ALIAS ${name})
  elseif(NOT PHONE_WEB)
    add_library(${name}_image ALIAS ${name})
  endif()
endfunction()

# The command that runs the programs' tests (phone_add_tests).
set(PHONE_COMMAND $<TARGET_FILE:phone>)
