# The kit's reference: a manual page per platform call (section 3) and the guide with the life of
# a program (phone-kit(7)), made at each build by docs/reference/reference.cpp from the headers'
# reference comments and docs/GUIDE.md, into reference/man3 and reference/man7. A header whose
# comments drift from its calls (a call without one, a parameter named otherwise) fails the
# build. Installed with the kit (component dev); `reference.lint` checks every page with mandoc.

add_executable(phone_reference ${PROJECT_SOURCE_DIR}/docs/reference/reference.cpp)
# A tool of the build that reads a few headers: compiled quickly, not made quick.
target_compile_options(phone_reference PRIVATE -O0 -g0)
# Families in the order a program meets them.
set(reference_headers app uis ahi fs sys)
list(TRANSFORM reference_headers PREPEND ${PROJECT_SOURCE_DIR}/platform/include/phone/)
list(TRANSFORM reference_headers APPEND .h)
set(reference_dir ${PROJECT_BINARY_DIR}/reference)
# The pages' date: the build's, or SOURCE_DATE_EPOCH's for a reproducible package.
string(TIMESTAMP reference_date "%B %d, %Y" UTC)
add_custom_command(
  OUTPUT ${reference_dir}/man7/phone-kit.7
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${reference_dir}
  COMMAND phone_reference ${reference_dir} ${reference_date} ${PROJECT_SOURCE_DIR}/docs/GUIDE.md
          ${reference_headers}
  DEPENDS phone_reference ${reference_headers} ${PROJECT_SOURCE_DIR}/docs/GUIDE.md
  COMMENT "The kit's reference pages"
  VERBATIM)
add_custom_target(reference ALL DEPENDS ${reference_dir}/man7/phone-kit.7)

install(DIRECTORY ${reference_dir}/man3 ${reference_dir}/man7 DESTINATION ${CMAKE_INSTALL_MANDIR}
        COMPONENT dev)

# The pages as mandoc checks them (where it is installed), a page for every call, and the
# generator's refusal of a header that drifts from its comments.
find_program(MANDOC mandoc)
if(MANDOC)
  add_test(NAME reference.lint
           COMMAND ${PROJECT_SOURCE_DIR}/tests/reference/reference_test.sh ${MANDOC}
                   $<TARGET_FILE:phone_reference> ${reference_dir}
                   ${PROJECT_SOURCE_DIR}/platform/include/phone ${CMAKE_CURRENT_BINARY_DIR}/reference-test)
  set_tests_properties(reference.lint PROPERTIES TIMEOUT 60)
endif()
