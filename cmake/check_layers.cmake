# Fails when an include runs against the layering of src/: scene/, geometry/
# and render/ define the image and never include the index (accel/), and
# scene/ never includes the renderer (render/). Run as a test:
#   cmake -DSOURCE_DIR=<checkout> -P cmake/check_layers.cmake

# Each rule: a folder of src/ and a folder its files must not include.
set(rules
  "scene:accel"
  "geometry:accel"
  "render:accel"
  "scene:render")

set(broken "")
foreach(rule IN LISTS rules)
  string(REPLACE ":" ";" parts "${rule}")
  list(GET parts 0 folder)
  list(GET parts 1 forbidden)
  file(GLOB_RECURSE files "${SOURCE_DIR}/src/${folder}/*.h" "${SOURCE_DIR}/src/${folder}/*.cpp")
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
      if(line MATCHES "[\"</]${forbidden}/")
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
        string(STRIP "${line}" line)
        list(APPEND broken "${shown}: ${line} (src/${folder}/ may not include src/${forbidden}/)")
      endif()
    endforeach()
  endforeach()
endforeach()

if(broken)
  list(JOIN broken "\n  " text)
  message(FATAL_ERROR "includes against the layering:\n  ${text}")
endif()
list(LENGTH rules count)
message(STATUS "includes keep the layering (${count} rules)")
