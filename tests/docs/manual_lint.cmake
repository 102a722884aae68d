# Formats a manual page with all of groff's warnings on and fails on any
# output: groff still exits with 0 after a warning. The page is formatted for
# the default device, and for a terminal at lines of 60 and 80 columns, where
# a table too wide for the line warns only there.
#
# groff says nothing of a line that no filling can shorten, such as one of an
# example (.EX), running past the terminal's edge. So the page is formatted
# once more for an 80-column terminal, as plain ASCII with one byte a column,
# and every line must fit.
#
# The findings go out as plain messages, whole on their lines: CMake wraps the
# text of an error, which would break a long path over lines.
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
  message("groff warns about ${PAGE} at widths: ${failed}")
endif()

# -P-cbou: no escape sequences and no overstriking for bold or underlining,
# so that a line's length in bytes is its width.
set(columns 80)
execute_process(COMMAND "${GROFF}" -t -man -Tascii -P-cbou -rLL=${columns}n "${PAGE}"
  RESULT_VARIABLE status OUTPUT_VARIABLE text ERROR_VARIABLE errors)
if(NOT status EQUAL 0)
  message("groff -Tascii (status ${status}):\n${errors}")
  list(APPEND failed "ascii")
endif()
set(wide "")
while(NOT text STREQUAL "")
  string(FIND "${text}" "\n" end)
  if(end EQUAL -1)
    set(line "${text}")
    set(text "")
  else()
    string(SUBSTRING "${text}" 0 ${end} line)
    math(EXPR end "${end} + 1")
    string(SUBSTRING "${text}" ${end} -1 text)
  endif()
  string(LENGTH "${line}" length)
  if(length GREATER columns)
    string(APPEND wide "\n  ${length} columns: ${line}")
  endif()
endwhile()
if(wide)
  message("lines wider than ${columns} columns in ${PAGE}:${wide}")
  list(APPEND failed "wide")
endif()

if(failed)
  message(FATAL_ERROR "the manual page has faults: see above")
endif()
