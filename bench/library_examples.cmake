# Renders each example with PROGRAM in a directory of its own under WORK and
# compares the image's SHA-256 with the digest EXPECTED lists for it. These
# scenes have no ties of distance and no grazing rays, so the library's
# program must give their exact bytes: a wrong answer to either query shows.
#
# cmake -DPROGRAM=... -DEXAMPLES=dir -DEXPECTED=SHA256SUMS -DWORK=dir -P library_examples.cmake
file(STRINGS "${EXPECTED}" lines)
set(failed "")
foreach(line IN LISTS lines)
  string(REGEX MATCH "^([0-9a-f]+)  (.+)$" _ "${line}")
  set(digest "${CMAKE_MATCH_1}")
  set(name "${CMAKE_MATCH_2}")
  set(dir "${WORK}/${name}")
  file(REMOVE_RECURSE "${dir}")
  file(MAKE_DIRECTORY "${dir}")
  file(COPY "${EXAMPLES}/${name}/scene.txt" DESTINATION "${dir}")
  execute_process(COMMAND "${PROGRAM}" WORKING_DIRECTORY "${dir}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    list(APPEND failed "${name}: exit status ${status}")
    continue()
  endif()
  file(SHA256 "${dir}/test.tga" got)
  if(NOT got STREQUAL digest)
    list(APPEND failed "${name}: image ${got}, expected ${digest}")
  endif()
endforeach()
if(NOT lines)
  message(FATAL_ERROR "no digests in ${EXPECTED}")
endif()
if(failed)
  string(REPLACE ";" "\n" failed "${failed}")
  message(FATAL_ERROR "${failed}")
endif()
