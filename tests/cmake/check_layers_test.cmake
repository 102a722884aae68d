# Runs the layering check (cmake/check_layers.cmake) on small trees made
# here: one whose includes all run the allowed way, which must pass, and for
# each rule two more, the same tree with one include against that rule added
# in a source or in a header, each of which must fail naming that include
# and no other. Run as a test:
#   cmake -DCHECK=<checkout>/cmake/check_layers.cmake -DWORK=<scratch> -P check_layers_test.cmake

# Each rule: the file of src/ that breaks it, a header it must not include,
# and the includer and the folder or file the report names.
set(rules
  "scene/upward|accel/tree/sphere_tree.h|scene/|accel/"
  "geometry/upward|accel/bounds.h|geometry/|accel/"
  "render/upward|accel/indexed_tracer.h|render/|accel/"
  "scene/upward|render/tracer.h|scene/|render/"
  "accel/simd/upward|accel/tree/node.h|accel/simd/|accel/tree/"
  "accel/tree/upward|accel/lists/cache.h|accel/tree/|accel/lists/"
  "accel/tree/build/upward|accel/kernels/set_of.h|accel/tree/|accel/kernels/"
  "accel/lists/upward|accel/view/sweep.h|accel/lists/|accel/view/"
  "accel/view/upward|accel/sphere_index.h|accel/view/|accel/sphere_index.h"
  "accel/index_build|accel/kernels/set_of.h|accel/index_build.cpp|accel/kernels/")

# Includes the layering allows, among them one of render/camera.h from the
# index and words that only look like a forbidden folder.
set(allowed_files
  "src/scene/records.h:#include \"geometry/vector.h\""
  "src/scene/scene_file.cpp:#include <scene/records.h>"
  "src/geometry/intersect.h:#include \"scene/records.h\""
  "src/render/tracer.cpp:#include \"render/accel_free.h\""
  "src/render/draw.h:// the faster tracer lives in accel/indexed_tracer.h"
  "src/accel/indexed_tracer.cpp:#include \"render/camera.h\""
  "src/accel/tree/sphere_tree.h:#include \"scene/records.h\""
  "src/accel/tree/walk.h:#include \"accel/bounds.h\""
  "src/accel/tree/build/build.cpp:#include \"accel/tree/sphere_tree.h\""
  "src/accel/view/sweep.h:#include \"accel/tree/sphere_tree.h\""
  "src/accel/sphere_index.h:#include \"accel/lists/cache.h\""
  "src/accel/index_build.h:#include \"accel/sphere_index.h\""
  "src/accel/kernels/avx2.cpp:#include \"accel/indexed_tracer.h\"")

# make_tree(DIR): the allowed tree in DIR, made afresh.
function(make_tree dir)
  file(REMOVE_RECURSE "${dir}")
  foreach(entry IN LISTS allowed_files)
    string(FIND "${entry}" ":" colon)
    string(SUBSTRING "${entry}" 0 ${colon} path)
    math(EXPR start "${colon} + 1")
    string(SUBSTRING "${entry}" ${start} -1 line)
    file(WRITE "${dir}/${path}" "#pragma once\n${line}\n")
  endforeach()
endfunction()

# check(DIR RESULT OUTPUT): runs the check on the tree in DIR.
function(check dir result_var output_var)
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DSOURCE_DIR=${dir}" -P "${CHECK}"
    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${result_var} "${result}" PARENT_SCOPE)
  set(${output_var} "${output}" PARENT_SCOPE)
endfunction()

set(faults "")

make_tree("${WORK}/allowed")
check("${WORK}/allowed" result output)
if(NOT result EQUAL 0)
  list(APPEND faults "a tree that keeps the layering fails:\n${output}")
endif()

set(cases 0)
foreach(rule IN LISTS rules)
  string(REPLACE "|" ";" parts "${rule}")
  list(GET parts 0 stem)
  list(GET parts 1 header)
  list(GET parts 2 includer)
  list(GET parts 3 forbidden)
  # The source spells the include with quotes, the header with angle
  # brackets and a space after the hash.
  foreach(kind IN ITEMS "cpp:#include \"${header}\"" "h:# include <${header}>")
    string(FIND "${kind}" ":" colon)
    string(SUBSTRING "${kind}" 0 ${colon} extension)
    math(EXPR start "${colon} + 1")
    string(SUBSTRING "${kind}" ${start} -1 include)
    string(MAKE_C_IDENTIFIER "${stem}-${header}-${extension}" name)
    set(tree "${WORK}/${name}")
    make_tree("${tree}")
    set(file "src/${stem}.${extension}")
    # A file of the layers is named by the report as it is.
    set(shown_includer "${includer}")
    if(NOT includer MATCHES "/$")
      set(file "src/${includer}")
      string(REGEX REPLACE "\\.[a-z]+$" ".${extension}" file "${file}")
      set(shown_includer "${includer}")
      string(REGEX REPLACE "\\.[a-z]+$" ".${extension}" shown_includer "${shown_includer}")
    endif()
    file(WRITE "${tree}/${file}" "#include <cmath>\n\n${include}\n")
    check("${tree}" result output)
    set(named "${file}: ${include} (src/${shown_includer} may not include src/${forbidden})")
    string(FIND "${output}" "${named}" at)
    string(REGEX MATCHALL "may not include" reports "${output}")
    list(LENGTH reports count)
    if(result EQUAL 0 OR at EQUAL -1 OR NOT count EQUAL 1)
      list(APPEND faults "${file} including ${header}: expected a failure naming only\n  ${named}\ngot status ${result}:\n${output}")
    endif()
    math(EXPR cases "${cases} + 1")
  endforeach()
endforeach()

if(faults)
  list(JOIN faults "\n" text)
  message(FATAL_ERROR "${text}")
endif()
message(STATUS "the allowed tree passes; ${cases} trees with one include against the layering each fail")
