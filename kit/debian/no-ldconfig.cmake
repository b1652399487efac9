# Run by CPack after it made the packages (CPACK_POST_BUILD_SCRIPTS): CPack gives a package
# with any library under /usr/lib/*/ maintainer scripts that call ldconfig, but the libraries in
# /usr/lib/phone are the command's own, found through its run path, and not ldconfig's business.
# The runtime package is built again without those scripts.
foreach(deb ${CPACK_PACKAGE_FILES})
  if(NOT deb MATCHES "/phone-sim_[^/]*\\.deb$")
    continue()
  endif()
  set(tree ${deb}.tree)
  file(REMOVE_RECURSE ${tree})
  execute_process(COMMAND dpkg-deb --raw-extract ${deb} ${tree} RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "dpkg-deb could not open ${deb}")
  endif()
  foreach(script postinst postrm)
    file(STRINGS ${tree}/DEBIAN/${script} lines)
    list(FILTER lines EXCLUDE REGEX "^(#!/bin/sh|set -e|if \\[ \"\\$1\" = \"(configure|remove)\" \\]; then|[ \t]*ldconfig|fi|)$")
    if(lines)
      message(FATAL_ERROR "${deb}: ${script} does more than call ldconfig: ${lines}")
    endif()
    file(REMOVE ${tree}/DEBIAN/${script})
  endforeach()
  execute_process(COMMAND dpkg-deb --root-owner-group --build ${tree} ${deb}
                  OUTPUT_QUIET RESULT_VARIABLE failed)
  file(REMOVE_RECURSE ${tree})
  if(failed)
    message(FATAL_ERROR "dpkg-deb could not build ${deb}")
  endif()
endforeach()
