# Fails when an include runs against the layering of src/: scene/, geometry/
# and render/ define the image and never include the index (accel/), and
# scene/ never includes the renderer (render/). Within the index each layer
# includes only those below it. Run as a test:
#   cmake -DSOURCE_DIR=<checkout> -P cmake/check_layers.cmake

# The index's layers, lowest first, each folders (ending in /) and files of
# src/ joined by |. A layer's files may include those of the layers below it,
# never those of its own layer or above; accel/bounds.h and
# accel/huge_pages.h, which every layer may use, belong to none.
set(index_layers
  "accel/simd/"
  "accel/tree/"
  "accel/lists/|accel/view/"
  "accel/sphere_index.h|accel/sphere_index.cpp|accel/index_build.h|accel/index_build.cpp|accel/kernel_set.h|accel/kernel_set.cpp|accel/indexed_tracer.h|accel/indexed_tracer.cpp"
  "accel/kernels/")

# Each rule: a folder or file of src/ (the includer), and a folder or file
# it must not include.
set(rules
  "scene/:accel/"
  "geometry/:accel/"
  "render/:accel/"
  "scene/:render/")
list(LENGTH index_layers layer_count)
math(EXPR last "${layer_count} - 1")
foreach(low RANGE ${last})
  list(GET index_layers ${low} includers)
  string(REPLACE "|" ";" includers "${includers}")
  foreach(high RANGE ${low} ${last})
    list(GET index_layers ${high} targets)
    string(REPLACE "|" ";" targets "${targets}")
    foreach(includer IN LISTS includers)
      foreach(target IN LISTS targets)
        # Files of one layer may include each other; folders of one layer
        # may not.
        if(high EQUAL low AND (includer STREQUAL target OR NOT includer MATCHES "/$" OR NOT target MATCHES "/$"))
          continue()
        endif()
        list(APPEND rules "${includer}:${target}")
      endforeach()
    endforeach()
  endforeach()
endforeach()

# The files of an includer: a folder's, at any depth, or the file itself.
function(files_of includer out_var)
  if(includer MATCHES "/$")
    file(GLOB_RECURSE found "${SOURCE_DIR}/src/${includer}*.h" "${SOURCE_DIR}/src/${includer}*.cpp")
  elseif(EXISTS "${SOURCE_DIR}/src/${includer}")
    set(found "${SOURCE_DIR}/src/${includer}")
  else()
    set(found "")
  endif()
  set(${out_var} "${found}" PARENT_SCOPE)
endfunction()

set(broken "")
foreach(rule IN LISTS rules)
  string(FIND "${rule}" ":" colon)
  string(SUBSTRING "${rule}" 0 ${colon} includer)
  math(EXPR start "${colon} + 1")
  string(SUBSTRING "${rule}" ${start} -1 forbidden)
  string(REPLACE "." "\\." pattern "${forbidden}")
  if(NOT forbidden MATCHES "/$")
    # A file: the whole name, up to the closing quote or bracket.
    set(pattern "${pattern}[\">]")
  endif()
  files_of("${includer}" files)
  foreach(file IN LISTS files)
    file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<]")
    foreach(line IN LISTS includes)
      if(line MATCHES "[\"<]${pattern}")
        file(RELATIVE_PATH shown "${SOURCE_DIR}" "${file}")
        string(STRIP "${line}" line)
        list(APPEND broken "${shown}: ${line} (src/${includer} may not include src/${forbidden})")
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
