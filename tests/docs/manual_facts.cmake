# Fails when the manual page and the README disagree on what a user relies
# on: the exit statuses and the kinds of status 255, the messages, the
# fields of the scene file in order with their limits, the example scene, and
# the version in the page's footer.
#
# usage: cmake -DREADME=FILE -DPAGE=FILE -DEXAMPLE=SCENE -DVERSION=X.Y.Z -P manual_facts.cmake

set(problems "")
macro(problem text)
  string(APPEND problems "\n- ${text}")
endmacro()

# Semicolons and brackets would split or join CMake list items.
function(readText file out)
  file(READ "${file}" text)
  string(REPLACE ";" "<semicolon>" text "${text}")
  string(REPLACE "[" "<open>" text "${text}")
  string(REPLACE "]" "<close>" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The text from the first BEGIN up to the next END after it.
function(section text begin end out)
  string(FIND "${text}" "${begin}" first)
  if(first EQUAL -1)
    set(${out} "" PARENT_SCOPE)
    return()
  endif()
  string(SUBSTRING "${text}" ${first} -1 rest)
  string(LENGTH "${begin}" skip)
  string(SUBSTRING "${rest}" ${skip} -1 after)
  string(FIND "${after}" "${end}" last)
  string(SUBSTRING "${after}" 0 ${last} body)
  set(${out} "${body}" PARENT_SCOPE)
endfunction()

# Roff text as it reads: escaped minus signs and zero-width marks undone.
function(plain text out)
  string(REPLACE "\\-" "-" text "${text}")
  string(REPLACE "\\%" "" text "${text}")
  string(REPLACE "\\&" "" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(lines text out)
  string(REGEX REPLACE "\n+$" "" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# Equal lists, neither empty: an empty list means the layout was not found.
function(compare what readmeList pageList)
  if(NOT readmeList OR NOT pageList)
    problem("${what}: not found (README: \"${readmeList}\", page: \"${pageList}\")")
  elseif(NOT readmeList STREQUAL pageList)
    string(REPLACE ";" "\n    " readmeShown "${readmeList}")
    string(REPLACE ";" "\n    " pageShown "${pageList}")
    problem("${what} differ:\n  README:\n    ${readmeShown}\n  page:\n    ${pageShown}")
  endif()
  set(problems "${problems}" PARENT_SCOPE)
endfunction()

readText("${README}" readme)
readText("${PAGE}" page)
plain("${page}" page)
readText("${EXAMPLE}" example)

# Exit statuses: the README's table rows, the page's tags.
section("${readme}" "| exit status | meaning |" "\n\n" table)
# A status is a number, or 128 + N for signal N.
set(status "[0-9]+( \\+ N)?")
string(REGEX MATCHALL "\n\\| ${status} \\|" rows "${table}")
string(REGEX REPLACE "\n\\| (${status}) \\|" "\\1" readmeStatuses "${rows}")
section("${page}" ".SH \"EXIT STATUS\"" "\n.SH " exitStatus)
string(REGEX MATCHALL "\n\\.TP\n\\.B \"?${status}\"?\n" tags "${exitStatus}")
string(REGEX REPLACE "\n\\.TP\n\\.B \"?(${status})\"?\n" "\\1" pageStatuses "${tags}")
compare("exit statuses" "${readmeStatuses}" "${pageStatuses}")

# The ways to status 255: the README's top-level bullets, the page's.
section("${readme}" "Status 255 comes in" "\n## " ways)
string(REGEX MATCHALL "\n- " readmeWays "${ways}")
list(LENGTH readmeWays readmeWayCount)
section("${exitStatus}" "\n.B 255\n" "\n.SH " ways)
string(REGEX MATCHALL "\n\\.IP \\\\\\(bu" pageWays "${ways}")
list(LENGTH pageWays pageWayCount)
compare("kinds of status 255" "${readmeWayCount}" "${pageWayCount}")

# The messages: every line of the README's code blocks under Running that
# starts with a file name, against every message of the page's examples under
# EXIT STATUS, in order. The page breaks a long message over lines, each after
# the first indented, which join with a space.
section("${readme}" "\n## Running\n" "\n## " running)
string(REGEX MATCHALL "\n *(scene\\.txt|test\\.tga): [^\n]*" readmeMessages "${running}")
list(TRANSFORM readmeMessages REPLACE "^\n *" "")
string(REGEX MATCHALL "\n\\.EX\n[^\n]*(\n[^.][^\n]*)*" samples "${exitStatus}")
set(pageMessages "")
foreach(sample IN LISTS samples)
  string(SUBSTRING "${sample}" 5 -1 sample)
  string(REGEX REPLACE "\n +" " " sample "${sample}")
  string(REPLACE "\n" ";" sample "${sample}")
  list(APPEND pageMessages ${sample})
endforeach()
compare("messages" "${readmeMessages}" "${pageMessages}")

# The scene file's fields in order, with their limits: the README's table
# rows against the page's, header included.
section("${readme}" "\n| order | numbers | type |" "\n\n" table)
string(PREPEND table "| order | numbers | type |")
lines("${table}" rows)
set(readmeFields "")
foreach(row IN LISTS rows)
  if(NOT row MATCHES "^\\|-" AND row MATCHES "^\\| ([^|]+) \\| ([^|]+) \\| ([^|]+) \\|$")
    list(APPEND readmeFields "${CMAKE_MATCH_1}|${CMAKE_MATCH_2}|${CMAKE_MATCH_3}")
  endif()
endforeach()
section("${page}" "\n.TS\n" "\n.TE\n" table)
# The options and the format line go; REGEX REPLACE would match "^" again
# after each replacement.
string(REGEX MATCH "^[^\n]*\n[^\n]*\n" format "${table}")
string(LENGTH "${format}" skip)
string(SUBSTRING "${table}" ${skip} -1 table)
string(REPLACE "T{\n" "" table "${table}")
string(REPLACE "\nT}" "" table "${table}")
string(REGEX REPLACE "\n_\n" "\n" table "${table}")
lines("${table}" pageFields)
compare("scene file fields" "${readmeFields}" "${pageFields}")

# The example session writes examples/first/scene.txt.
section("${page}" "cat > scene.txt <<EOF\n" "\nEOF\n" session)
string(REGEX REPLACE "\n+$" "" example "${example}")
compare("example scenes" "${example}" "${session}")

if(NOT page MATCHES "\n\\.TH RAYTRACE 1 [^\n]* \"raytrace ${VERSION}\"")
  problem("the page's .TH line does not give version ${VERSION}")
endif()

if(problems)
  message(FATAL_ERROR "${PAGE} and ${README} disagree:${problems}")
endif()
