# The phone images for the host build's tests and the `phone` command: the kit's nested cross
# build (cmake/phone-kit.cmake) makes every program's NAME.elf beside its NAME.so in images/;
# here it also makes the small images of the loader's and the bridge's tests
# (images/elf-fixtures) and the hostile programs (images/hostile). Built when the build has the
# emulator and the ARM cross compiler is there; PHONE_IMAGE_TARGETS then names the images the
# tests run on the emulated CPU.
set(PHONE_IMAGE_TARGETS "")
find_program(PHONE_ARM_CXX arm-none-eabi-g++)
if(PHONE_HAVE_EMULATOR AND PHONE_ARM_CXX)
  set(PHONE_IMAGE_TARGETS kav pemblo)
  set(images_dir ${PROJECT_BINARY_DIR}/images)
  set(cross_dir ${PROJECT_BINARY_DIR}/phone-images)
  set(fixtures ${cross_dir}/tests/platform/elf)
  set_property(GLOBAL APPEND PROPERTY PHONE_CROSS_EXTRA_TARGETS elf_fixtures hostile_images)
  set_property(GLOBAL APPEND PROPERTY PHONE_CROSS_EXTRA_COMMANDS
    COMMAND ${CMAKE_COMMAND} -E make_directory ${images_dir}/elf-fixtures
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${fixtures}/loader.elf ${fixtures}/bridge.elf
            ${fixtures}/unknown_call.elf ${fixtures}/rel32.elf ${fixtures}/fault.elf
            ${images_dir}/elf-fixtures
    COMMAND ${CMAKE_COMMAND} -E copy_directory ${cross_dir}/hostile-images ${images_dir}/hostile)
else()
  # The kit's cross build is not set up either.
  set(PHONE_CROSS_BUILD OFF)
  message(STATUS "Phone images are not built here (they need libunicorn and arm-none-eabi-g++): "
                 "their tests do not run")
endif()

# Every image the `phone` command runs by name or path that this build can make: the host
# images, and the phone images when the build has the emulator and the cross compiler.
add_custom_target(program_images)
add_dependencies(program_images kav pemblo)
if(PHONE_IMAGE_TARGETS)
  add_dependencies(program_images phone_elf_images)
endif()
