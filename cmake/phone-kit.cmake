# The kit for phone programs: the rules of program code, the toolkit and the fonts as libraries,
# the phone's helper routines, and phone_add_program(). The same file serves this tree (included
# by cmake/program.cmake) and a new program's project (included by the installed
# PhoneConfig.cmake), so that kav and pemblo are built as any program built with the kit.
#
# The includer sets, before including it:
#   PHONE_KIT_INSTALLED     ON in the installed package (targets are imported, named Phone::*)
#   PHONE_KIT_INCLUDE_DIRS  what program code includes from: <phone.h>, <phone/...>, <ui/...>
#   PHONE_KIT_SOURCES       the folder holding the kit's sources: ui/, text/, kit/runtime/
#   PHONE_KIT_FILES         the folder holding phone-image.ld and the toolchain file
#   PHONE_KIT_CHECK_IMAGE   the image check (scripts/check-image)
#   PHONE_KIT_HEADERS       the folder of the platform headers (<phone/...>), for the image check
#   PHONE_KIT_PLATFORM      the platform library that host images link
#
# The libraries carry sources, not compiled code: each program compiles them with its own flags
# and build type (a Debug program gets a debuggable toolkit), for the host and for the phone
# alike, wherever the cross compiler is installed, whenever that was.
#
#   Phone::program      the rules of program code (freestanding C++, the include path)
#   Phone::toolkit      windows, the soft-key line with its menu, dialogs, drawn on the canvas
#                       with the stroke font (<ui/widgets.h>)
#   Phone::stroke_font  the canvas primitives and the stroke font alone (<ui/kav/stroke_font.h>)
#   Phone::bitmap_font  the off-screen surface and the bitmap font (<ui/pemblo/bitmap_font.h>)

include_guard(GLOBAL)

# A library of the kit: Phone::NAME. In this tree a plain target phone_NAME with that alias; in
# the installed package an imported one. The real name is returned in VAR, for target_*().
function(_phone_kit_library var name)
  if(PHONE_KIT_INSTALLED)
    add_library(Phone::${name} INTERFACE IMPORTED)
    set(${var} Phone::${name} PARENT_SCOPE)
  else()
    add_library(phone_${name} INTERFACE)
    add_library(Phone::${name} ALIAS phone_${name})
    set(${var} phone_${name} PARENT_SCOPE)
  endif()
endfunction()

# --- Phone::program: program code is phone code, freestanding C++ that sees only the kit's
# headers and its own folders.
_phone_kit_library(program program)
target_include_directories(${program} INTERFACE ${PHONE_KIT_INCLUDE_DIRS})
target_compile_features(${program} INTERFACE cxx_std_20)
target_compile_options(${program} INTERFACE
  $<$<COMPILE_LANGUAGE:CXX>:-fno-exceptions -fno-rtti -fno-threadsafe-statics -fno-use-cxa-atexit>
  -ffreestanding -fno-builtin -fno-stack-protector -fno-common
  -Wall -Wextra -Wno-unused-parameter
  # Debug: no optimisation and full debug information, for the debugger.
  $<$<CONFIG:Debug>:-O0 -g3>)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # dlclose must really unload an image, so that every load starts from fresh state.
  target_compile_options(${program} INTERFACE -fno-gnu-unique)
endif()
# Nothing takes the place of a routine of the program (host images link with -Bsymbolic), so the
# compiler may inline one into another as it does on the phone.
target_compile_options(${program} INTERFACE -fno-semantic-interposition)
if(NOT PHONE_IMAGES_ONLY)
  # On the host, program code is optimized as the platform is: a key runs through both.
  target_compile_options(${program} INTERFACE $<$<NOT:$<CONFIG:Debug>>:-O3>)
endif()
if(NOT PHONE_IMAGES_ONLY AND NOT PHONE_WEB)
  # A host image calls the platform through its global offset table, with no stub between.
  target_compile_options(${program} INTERFACE -fno-plt)
endif()
set(PHONE_IMAGE_LTO OFF)
if(NOT PHONE_IMAGES_ONLY AND NOT PHONE_WEB AND NOT PHONE_SANITIZE AND NOT PHONE_FUZZ
   AND CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  # A host image is optimized whole at its link (a routine of one file inlined into another's,
  # as the list editor draws a character); the objects keep their plain code for the tests
  # that link them directly.
  set(PHONE_IMAGE_LTO ON)
  target_compile_options(${program} INTERFACE
    $<$<NOT:$<CONFIG:Debug>>:-flto=auto -ffat-lto-objects>)
endif()
if(PHONE_IMAGES_ONLY)
  # One section per routine: the phone image's link script puts .text.Lib first (why: there).
  # Debug information (which changes no code) lets a debugger attached to the simulator's
  # emulated CPU show the program's routines, variables, lines and frames; the phone's loader
  # loads no section of it.
  target_compile_options(${program} INTERFACE -ffunction-sections -g)
endif()

# --- The fonts and the toolkit, as sources compiled with each program.
_phone_kit_library(stroke_font stroke_font)
target_sources(${stroke_font} INTERFACE
  ${PHONE_KIT_SOURCES}/ui/kav/canvas.cpp ${PHONE_KIT_SOURCES}/text/stroke_font.cpp)
target_link_libraries(${stroke_font} INTERFACE Phone::program)

_phone_kit_library(bitmap_font bitmap_font)
target_sources(${bitmap_font} INTERFACE
  ${PHONE_KIT_SOURCES}/ui/pemblo/surface.cpp ${PHONE_KIT_SOURCES}/text/bitmap_font.cpp)
target_link_libraries(${bitmap_font} INTERFACE Phone::program)

# The widgets' code is shared by every look: the look (<look.h>, <toolkit.h>) comes from the
# folder put on the include path. Phone::toolkit is the canvas look with its soft-key line (the
# clock on the right) and its exit question; the program gives its About box (ui::aboutLayout).
set(PHONE_UI_SHARED_SOURCES
  ${PHONE_KIT_SOURCES}/ui/window.cpp ${PHONE_KIT_SOURCES}/ui/menu.cpp
  ${PHONE_KIT_SOURCES}/ui/dialogs.cpp)
_phone_kit_library(toolkit toolkit)
target_sources(${toolkit} INTERFACE ${PHONE_UI_SHARED_SOURCES} ${PHONE_KIT_SOURCES}/ui/kav/layer.cpp)
foreach(dir ${PHONE_KIT_INCLUDE_DIRS})
  if(EXISTS ${dir}/ui/kav/look.h)
    target_include_directories(${toolkit} INTERFACE ${dir}/ui/kav)
  endif()
endforeach()
target_link_libraries(${toolkit} INTERFACE Phone::stroke_font)

# --- The helper routines: what the compiler calls for ordinary C++ and the platform does not
# have (a host image links no C library either). On the phone: integer division and 64-bit
# shifts (the ARM run-time ABI's routines); on both kinds: the memory copies the compiler calls
# for structures, new, delete and the pure virtual call. A static
# library of one member per file, so that an image takes only the members it calls (kav and
# pemblo call none). Built in each build of a program, with its flags.
if(NOT PHONE_WEB)
  set(runtime_dir ${PHONE_KIT_SOURCES}/kit/runtime)
  add_library(phone_kit_runtime STATIC ${runtime_dir}/cxx.cpp ${runtime_dir}/memory.cpp)
  if(PHONE_IMAGES_ONLY)
    target_sources(phone_kit_runtime PRIVATE ${runtime_dir}/divide32.cpp
      ${runtime_dir}/divide64.cpp ${runtime_dir}/long.cpp)
  else()
    set_target_properties(phone_kit_runtime PROPERTIES POSITION_INDEPENDENT_CODE ON)
  endif()
  target_link_libraries(phone_kit_runtime PRIVATE Phone::program)
  # Its own optimisation in every build type, a Debug one too: it is not what is debugged.
  target_compile_options(phone_kit_runtime PRIVATE -O2 -fno-lto)
  set_target_properties(phone_kit_runtime PROPERTIES EXCLUDE_FROM_ALL ON)
endif()

# phone_add_program(NAME SOURCE... [LIBRARIES LIBRARY...])
# The program NAME from its sources and the kit's libraries it names (Phone::toolkit, ...):
#   - the object library NAME_program (the program's code compiled as program code);
#   - the image target NAME: NAME.so on the host, in PHONE_IMAGES_DIR (default: the top of the
#     build folder); in the cross build (the kit's toolchain file) NAME.elf, checked: its first
#     routine is Lib and it calls nothing but the platform;
#   - the global property PHONE_PROGRAMS lists NAME|PHONE_IMAGES_DIR of every program;
#   - in a host build, where arm-none-eabi-g++ is installed, NAME.elf beside NAME.so too, made
#     by one nested cross build of the whole project (the target phone_elf_images, in ALL).
# CMAKE_BUILD_TYPE Debug builds both kinds without optimisation and with full debug information.
function(phone_add_program name)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "LIBRARIES")
  set(sources ${arg_UNPARSED_ARGUMENTS})
  # The name the command finds the program by: refused here, not as an unknown program later.
  string(LENGTH "${name}" name_length)
  if(NOT name MATCHES "^[A-Za-z][A-Za-z0-9_-]*$" OR name_length GREATER 12)
    message(FATAL_ERROR "phone_add_program(${name}): a program's name is letters, digits, _ and -, "
                        "a letter first, at most 12 characters")
  endif()
  if(NOT sources)
    message(FATAL_ERROR "phone_add_program(${name}): no sources")
  endif()
  add_library(${name}_program OBJECT ${sources})
  # The kit's sources each keep their own file-local names.
  set_target_properties(${name}_program PROPERTIES UNITY_BUILD OFF)
  target_link_libraries(${name}_program PRIVATE Phone::program ${arg_LIBRARIES})
  if(NOT DEFINED PHONE_IMAGES_DIR)
    set(PHONE_IMAGES_DIR ${CMAKE_BINARY_DIR})
  endif()
  set_property(GLOBAL APPEND PROPERTY PHONE_PROGRAMS "${name}|${PHONE_IMAGES_DIR}")
  # The web build links the program's objects into its modules itself.
  if(PHONE_WEB)
    return()
  endif()
  if(PHONE_IMAGES_ONLY)
    _phone_elf_image(${name} ${name}_program)
  else()
    _phone_host_image(${name} ${name}_program ${PHONE_IMAGES_DIR})
  endif()
  target_link_libraries(${name} PRIVATE phone_kit_runtime)
  if(NOT PHONE_IMAGES_ONLY)
    file(RELATIVE_PATH from_top ${CMAKE_BINARY_DIR} ${CMAKE_CURRENT_BINARY_DIR})
    set_property(GLOBAL APPEND PROPERTY PHONE_CROSS_PROGRAMS "${name}|${from_top}|${PHONE_IMAGES_DIR}")
    _phone_cross_build_once()
  endif()
endfunction()

# The host image: a shared object whose only undefined symbols are platform calls.
function(_phone_host_image target objects dir)
  set_target_properties(${objects} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  add_library(${target} MODULE $<TARGET_OBJECTS:${objects}>)
  set_target_properties(${target} PROPERTIES OUTPUT_NAME ${target} PREFIX "" SUFFIX ".so"
                                             LIBRARY_OUTPUT_DIRECTORY ${dir})
  target_link_libraries(${target} PRIVATE ${PHONE_KIT_PLATFORM})
  if(PHONE_IMAGE_LTO)
    target_link_options(${target} PRIVATE $<$<NOT:$<CONFIG:Debug>>:-flto=auto -O3>)
  endif()
  target_link_options(${target} PRIVATE -Wl,-Bsymbolic)
  if(NOT PHONE_SANITIZE AND NOT PHONE_FUZZ)
    target_link_options(${target} PRIVATE -nostdlib -Wl,--no-undefined)
  endif()
endfunction()

# The phone image: relocated by the phone's loader, so a relocatable object with no global
# offset table, Lib first (phone-image.ld), the helper routines linked in; then checked.
function(_phone_elf_image target objects)
  add_executable(${target} $<TARGET_OBJECTS:${objects}>)
  target_link_libraries(${target} PRIVATE Phone::program)
  set_target_properties(${target} PROPERTIES SUFFIX ".elf")
  target_link_options(${target} PRIVATE
    -nostdlib -nostartfiles -Wl,-r -Wl,-T,${PHONE_KIT_FILES}/phone-image.ld)
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${PHONE_KIT_FILES}/phone-image.ld)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${PHONE_KIT_CHECK_IMAGE} $<TARGET_FILE:${target}> ${PHONE_KIT_HEADERS} ${CMAKE_NM}
    VERBATIM)
endfunction()

# The nested cross build, set up once at the end of the top folder's configuration, when every
# program is known.
macro(_phone_cross_build_once)
  get_property(deferred GLOBAL PROPERTY PHONE_CROSS_DEFERRED)
  if(NOT deferred)
    set_property(GLOBAL PROPERTY PHONE_CROSS_DEFERRED ON)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _phone_cross_build)
  endif()
endmacro()

# PHONE_CROSS_EXTRA_TARGETS (global property): more targets of the cross build to make (this
# tree's test images); PHONE_CROSS_EXTRA_COMMANDS: commands (separated by COMMAND) that copy
# them out. PHONE_CROSS_BUILD OFF (or no cross compiler) builds no phone images.
function(_phone_cross_build)
  find_program(PHONE_ARM_CXX arm-none-eabi-g++)
  set(PHONE_CROSS_BUILD ON CACHE BOOL "Build the phone images (NAME.elf) beside the host images")
  if(NOT PHONE_ARM_CXX OR NOT PHONE_CROSS_BUILD)
    if(NOT PHONE_ARM_CXX)
      message(STATUS "Phone images (.elf) are not built: arm-none-eabi-g++ is not installed")
    endif()
    return()
  endif()
  include(ExternalProject)
  get_property(programs GLOBAL PROPERTY PHONE_CROSS_PROGRAMS)
  get_property(extra_targets GLOBAL PROPERTY PHONE_CROSS_EXTRA_TARGETS)
  get_property(extra_commands GLOBAL PROPERTY PHONE_CROSS_EXTRA_COMMANDS)
  set(cross_dir ${CMAKE_BINARY_DIR}/phone-images)
  set(targets ${extra_targets})
  set(copies "")
  set(byproducts "")
  foreach(entry ${programs})
    string(REPLACE "|" ";" entry "${entry}")
    list(GET entry 0 name)
    list(GET entry 1 from_top)
    list(GET entry 2 dir)
    list(APPEND targets ${name})
    list(APPEND copies COMMAND ${CMAKE_COMMAND} -E copy_if_different
                               ${cross_dir}/${from_top}/${name}.elf ${dir}/${name}.elf)
    list(APPEND byproducts ${dir}/${name}.elf)
  endforeach()
  # Debug programs are debugged as built; any other build makes the phone's small images
  # (PHONE_CROSS_BUILD_TYPE chooses).
  if(PHONE_CROSS_BUILD_TYPE)
    set(type ${PHONE_CROSS_BUILD_TYPE})
  elseif(CMAKE_BUILD_TYPE STREQUAL "Debug")
    set(type Debug)
  else()
    set(type MinSizeRel)
  endif()
  set(args -DCMAKE_TOOLCHAIN_FILE=${PHONE_KIT_FILES}/arm-none-eabi-be.cmake
           -DCMAKE_BUILD_TYPE=${type})
  if(PHONE_KIT_INSTALLED)
    list(APPEND args -DPhone_DIR=${Phone_DIR})
  endif()
  foreach(launcher CMAKE_C_COMPILER_LAUNCHER CMAKE_CXX_COMPILER_LAUNCHER)
    if(${launcher})
      list(APPEND args -D${launcher}=${${launcher}})
    endif()
  endforeach()
  ExternalProject_Add(phone_elf_images
    SOURCE_DIR ${CMAKE_SOURCE_DIR}
    BINARY_DIR ${cross_dir}
    CMAKE_ARGS ${args}
    BUILD_COMMAND ${CMAKE_COMMAND} --build ${cross_dir} --target ${targets}
    INSTALL_COMMAND ${copies} ${extra_commands}
    BUILD_BYPRODUCTS ${byproducts}
    # The sources are the host build's too: rebuild (a no-op when nothing changed).
    BUILD_ALWAYS ON
    USES_TERMINAL_BUILD OFF)
endfunction()

# phone_add_tests(NAME FOLDER): each test script (*.txt) of FOLDER as a CTest test on each kind
# of image the build makes, NAME.host.SCRIPT and NAME.phone.SCRIPT, run by `phone test` with
# PHONE_PATH set to where the build puts the images: a script names its program (APP NAME).
function(phone_add_tests name folder)
  if(PHONE_IMAGES_ONLY OR PHONE_WEB)
    return()
  endif()
  get_filename_component(folder ${folder} ABSOLUTE)
  file(GLOB scripts CONFIGURE_DEPENDS ${folder}/*.txt)
  if(NOT scripts)
    message(WARNING "phone_add_tests(${name}): no test scripts (*.txt) in ${folder}")
  endif()
  if(NOT DEFINED PHONE_IMAGES_DIR)
    set(PHONE_IMAGES_DIR ${CMAKE_BINARY_DIR})
  endif()
  set(kinds host)
  find_program(PHONE_ARM_CXX arm-none-eabi-g++)
  if(PHONE_ARM_CXX AND NOT (DEFINED PHONE_CROSS_BUILD AND NOT PHONE_CROSS_BUILD))
    list(APPEND kinds phone)
  endif()
  foreach(kind ${kinds})
    foreach(script ${scripts})
      get_filename_component(stem ${script} NAME_WE)
      add_test(NAME ${name}.${kind}.${stem}
               COMMAND ${PHONE_COMMAND} test --image ${kind} ${script})
      set_tests_properties(${name}.${kind}.${stem} PROPERTIES
        ENVIRONMENT "PHONE_PATH=${PHONE_IMAGES_DIR}" TIMEOUT 120)
    endforeach()
  endforeach()
endfunction()
