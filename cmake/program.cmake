# Program code (kav, pemblo, ui, text) is phone code: freestanding C++ that sees only
# platform/include and its own folders. `program_code` carries those rules; `phone_image` links
# an image. Project headers are included from the project root (<ui/...>, <kav/src/kav/...>)
# and the platform's as <phone/...>.

add_library(program_code INTERFACE)
target_include_directories(program_code INTERFACE
  ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/platform/include)
target_compile_options(program_code INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-use-cxa-atexit>
  -ffreestanding -fno-builtin -fno-stack-protector -fno-common
  -Wall -Wextra -Wno-unused-parameter)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # dlclose must really unload an image, so that every load starts from fresh state.
  target_compile_options(program_code INTERFACE -fno-gnu-unique)
endif()
# Nothing takes the place of a routine of the program (host images link with -Bsymbolic), so the
# compiler may inline one into another as it does on the phone.
target_compile_options(program_code INTERFACE -fno-semantic-interposition)
if(NOT PHONE_IMAGES_ONLY)
  # On the host, program code is optimized as the platform is: a key runs through both.
  target_compile_options(program_code INTERFACE $<$<NOT:$<CONFIG:Debug>>:-O3>)
endif()
if(NOT PHONE_IMAGES_ONLY AND NOT PHONE_WEB)
  # A host image calls the platform through its global offset table, with no stub between.
  target_compile_options(program_code INTERFACE -fno-plt)
endif()
if(NOT PHONE_IMAGES_ONLY AND NOT PHONE_WEB AND NOT PHONE_SANITIZE AND NOT PHONE_FUZZ
   AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # A host image is optimized whole at its link (a routine of one file inlined into another's,
  # as the list editor draws a character); the objects keep their plain code for the tests
  # that link them directly.
  set(PHONE_IMAGE_LTO ON)
  target_compile_options(program_code INTERFACE
    $<$<NOT:$<CONFIG:Debug>>:-flto=auto -ffat-lto-objects>)
endif()
if(PHONE_IMAGES_ONLY)
  # One section per routine: the phone image's link script puts .text.Lib first (why: there).
  # Debug information (which changes no code) lets a debugger attached to the simulator's
  # emulated CPU show the program's routines, variables, lines and frames; the phone's loader
  # loads no section of it.
  target_compile_options(program_code INTERFACE -ffunction-sections -g)
endif()

# phone_image(NAME OBJECT_LIBRARY): the application image NAME.so on the host, NAME.elf on the
# phone. On the host its only undefined symbols are platform calls.
function(phone_image name objects)
  # The web build links the program's objects into its modules itself (web/CMakeLists.txt).
  if(PHONE_WEB)
    return()
  endif()
  # The host image is a shared object; the phone image is relocated by the phone's loader and
  # must not ask for a global offset table.
  if(NOT PHONE_IMAGES_ONLY)
    set_target_properties(${objects} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  if(PHONE_IMAGES_ONLY)
    add_executable(${name}_image $<TARGET_OBJECTS:${objects}>)
    set_target_properties(${name}_image PROPERTIES OUTPUT_NAME ${name} SUFFIX ".elf")
    target_link_options(${name}_image PRIVATE
      -nostdlib -nostartfiles -Wl,-r -Wl,-T,${PROJECT_SOURCE_DIR}/cmake/phone-image.ld)
    add_custom_command(TARGET ${name}_image POST_BUILD
      COMMAND ${PROJECT_SOURCE_DIR}/scripts/check-image $<TARGET_FILE:${name}_image>
              ${PROJECT_SOURCE_DIR}/platform/include/phone ${CMAKE_NM}
      VERBATIM)
  else()
    add_library(${name}_image MODULE $<TARGET_OBJECTS:${objects}>)
    set_target_properties(${name}_image PROPERTIES OUTPUT_NAME ${name} PREFIX "" SUFFIX ".so"
      LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/images)
    target_link_libraries(${name}_image PRIVATE phone_platform)
    if(PHONE_IMAGE_LTO)
      target_link_options(${name}_image PRIVATE $<$<NOT:$<CONFIG:Debug>>:-flto=auto -O3>)
    endif()
    target_link_options(${name}_image PRIVATE -Wl,-Bsymbolic)
    if(NOT PHONE_SANITIZE AND NOT PHONE_FUZZ)
      target_link_options(${name}_image PRIVATE -nostdlib -Wl,--no-undefined)
    endif()
  endif()
endfunction()
