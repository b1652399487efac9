# The phone images (kav.elf, pemblo.elf) for the host build's tests and the `phone` command: a
# nested cross build (the phone preset's toolchain) whose images are copied into images/ beside
# the host images, and the small images of the loader's and the bridge's tests
# (images/elf-fixtures). Built when the build has the emulator and the ARM cross compiler is there;
# PHONE_IMAGE_TARGETS then names the images the tests run on the emulated CPU.
set(PHONE_IMAGE_TARGETS "")
find_program(PHONE_ARM_CXX arm-none-eabi-g++)
if(PHONE_HAVE_EMULATOR AND PHONE_ARM_CXX AND NOT PHONE_FUZZ)
  include(ExternalProject)
  set(PHONE_IMAGE_TARGETS kav pemblo)
  set(images_dir ${PROJECT_BINARY_DIR}/images)
  set(cross_dir ${PROJECT_BINARY_DIR}/phone-images)
  set(fixtures ${cross_dir}/tests/platform/elf)
  ExternalProject_Add(phone_elf_images
    SOURCE_DIR ${PROJECT_SOURCE_DIR}
    BINARY_DIR ${cross_dir}
    CMAKE_ARGS -DCMAKE_TOOLCHAIN_FILE=${PROJECT_SOURCE_DIR}/cmake/arm-none-eabi-be.cmake
               -DCMAKE_BUILD_TYPE=MinSizeRel
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${cross_dir} --target kav_image pemblo_image elf_fixtures
    INSTALL_COMMAND ${CMAKE_COMMAND} -E make_directory ${images_dir}/elf-fixtures
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${cross_dir}/kav/kav.elf
            ${cross_dir}/pemblo/pemblo.elf ${images_dir}
    COMMAND ${CMAKE_COMMAND} -E copy_if_different ${fixtures}/loader.elf ${fixtures}/bridge.elf
            ${fixtures}/unknown_call.elf ${fixtures}/rel32.elf ${fixtures}/fault.elf
            ${images_dir}/elf-fixtures
    BUILD_BYPRODUCTS ${images_dir}/kav.elf ${images_dir}/pemblo.elf
    # The program sources are the host build's too: rebuild (a no-op when nothing changed).
    BUILD_ALWAYS ON
    USES_TERMINAL_BUILD OFF)
else()
  message(STATUS "Phone images are not built here (they need libunicorn and arm-none-eabi-g++): "
                 "their tests do not run")
endif()

# Every image the `phone` command runs by name or path that this build can make: the host
# images, and the phone images when the build has the emulator and the cross compiler.
add_custom_target(program_images)
add_dependencies(program_images kav_image pemblo_image)
if(PHONE_IMAGE_TARGETS)
  add_dependencies(program_images phone_elf_images)
endif()
