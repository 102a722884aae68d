# Installs the build into a scratch prefix, as the package is made, and checks
# that every link of the documents in share/doc/raytrace resolves there.
#
# usage: cmake -DBUILD=DIR -DWORK=DIR -DCHECK=doc_links.cmake -P installed_links.cmake
set(stage "${WORK}/installed")
file(REMOVE_RECURSE "${stage}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD}" --prefix "${stage}"
  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
if(NOT status EQUAL 0)
  message("${output}")
  message(FATAL_ERROR "cmake --install failed with status ${status}")
endif()
set(ROOT "${stage}/share/doc/raytrace")
include("${CHECK}")
