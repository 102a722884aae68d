# Formats a manual page with all of groff's warnings on and fails on any
# output: groff still exits with 0 after a warning.
#
# usage: cmake -DPAGE=FILE -P manual_lint.cmake
find_program(GROFF groff)
if(NOT GROFF)
  message("groff is not installed (Debian: groff-base): the manual page is not checked")
  return()
endif()
execute_process(COMMAND "${GROFF}" -t -man -ww -z "${PAGE}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0 OR NOT output STREQUAL "")
  message("${output}")
  message(FATAL_ERROR "groff warns about ${PAGE} (status ${status})")
endif()
