# The facts check fails on a page that differs from the README in any one of
# the facts it compares. Each case changes one fact in a copy of the page,
# runs manual_facts.cmake on it, and expects it to fail naming that fact.
#
# usage: cmake -DREADME=FILE -DPAGE=FILE -DEXAMPLE=SCENE -DVERSION=X.Y.Z
#              -DCHECK=manual_facts.cmake -DWORK=DIR -P manual_facts_fails.cmake

file(READ "${PAGE}" original)
set(missed "")

# change NAME FROM TO EXPECTED: the page with its first FROM replaced by TO
# must fail with EXPECTED (a regular expression) in the check's report.
function(change name from to expected)
  string(FIND "${original}" "${from}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "${name}: the page has no \"${from}\" to change")
  endif()
  string(LENGTH "${from}" length)
  string(SUBSTRING "${original}" 0 ${at} before)
  math(EXPR after "${at} + ${length}")
  string(SUBSTRING "${original}" ${after} -1 rest)
  set(changed "${WORK}/${name}.1")
  file(WRITE "${changed}" "${before}${to}${rest}")
  execute_process(COMMAND "${CMAKE_COMMAND}" "-DREADME=${README}" "-DPAGE=${changed}" "-DEXAMPLE=${EXAMPLE}"
                          "-DVERSION=${VERSION}" -P "${CHECK}"
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(status EQUAL 0 OR NOT output MATCHES "${expected}")
    message("${name}: status ${status}, expected a report matching \"${expected}\":\n${output}")
    set(missed "${missed} ${name}" PARENT_SCOPE)
  endif()
endfunction()

change(status-0-renumbered "\n.TP\n.B 0\n" "\n.TP\n.B 1\n" "exit statuses differ")
change(status-added "\n.TP\n.B 255\n" "\n.TP\n.B 2\nSomething else.\n.TP\n.B 255\n" "exit statuses differ")
change(status-of-signal-left-out "\n.TP\n.B \"128 + N\"\n" "\n.PP\n" "exit statuses differ")
change(kind-of-255-added ".IP \\(bu 2\nWriting the image fails"
       ".IP \\(bu 2\nA fourth way.\n.IP \\(bu 2\nWriting the image fails" "kinds of status 255 differ")
change(kind-of-255-removed ".IP \\(bu 2\nThe scene cannot be rendered" "The scene cannot be rendered"
       "kinds of status 255 differ")
change(message-reworded "is outside 0..65535\n" "is outside 0..65536\n" "messages differ")
change(message-left-out "scene.txt: out of memory\n" "" "messages differ")
change(message-continued-reworded "\n  materials, spheres and lights\n" "\n  materials, spheres or lights\n"
       "messages differ")
change(message-continued-unindented "it must\n  start with" "it must\nstart with" "messages differ")
change(message-added "test.tga: out of memory\n" "test.tga: out of memory\ntest.tga: out of disk\n"
       "messages differ")
change(field-type "T{\n2 ints\nT}" "T{\n2 floats\nT}" "scene file fields differ")
change(field-limit "(0 to 65535)" "(0 to 65536)" "scene file fields differ")
change(field-left-out "5|T{\nL lights: position x, y, z, intensity red, green, blue\nT}|T{\n6 floats each\nT}\n" ""
       "scene file fields differ")
change(example-scene "\n160 120 50 40 0\n" "\n160 120 50 30 0\n" "example scenes differ")
change(version "\"raytrace ${VERSION}\"" "\"raytrace 0.0.1\"" "does not give version ${VERSION}")

if(missed)
  message(FATAL_ERROR "the facts check passed pages it should fail:${missed}")
endif()
