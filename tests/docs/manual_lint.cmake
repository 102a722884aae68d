# Formats a manual page with all of groff's warnings on and fails on any
# output: groff still exits with 0 after a warning. The page is formatted for
# the default device, and for a terminal at lines of 60 and 80 columns, where
# a table too wide for the line warns only there.
#
# usage: cmake -DPAGE=FILE -P manual_lint.cmake
find_program(GROFF groff)
if(NOT GROFF)
  message("groff is not installed (Debian: groff-base): the manual page is not checked")
  return()
endif()
set(failed "")
foreach(layout "default" "60" "80")
  if(layout STREQUAL "default")
    set(options "")
  else()
    set(options -Tutf8 -rLL=${layout}n)
  endif()
  execute_process(COMMAND "${GROFF}" -t -man -ww -z ${options} "${PAGE}"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0 OR NOT output STREQUAL "")
    message("${layout} (status ${status}):\n${output}")
    list(APPEND failed "${layout}")
  endif()
endforeach()
if(failed)
  string(REPLACE ";" ", " failed "${failed}")
  message(FATAL_ERROR "groff warns about ${PAGE} at widths: ${failed}")
endif()
