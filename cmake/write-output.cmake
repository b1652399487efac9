# cmake -DCOMMAND=... -DOPTION=... -DOUTPUT=... -P write-output.cmake: writes what COMMAND OPTION
# prints to OUTPUT (the build makes the manual page and the bash completion this way).
execute_process(COMMAND ${COMMAND} ${OPTION} OUTPUT_FILE ${OUTPUT} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  file(REMOVE ${OUTPUT})
  message(FATAL_ERROR "${COMMAND} ${OPTION} failed (${result})")
endif()
