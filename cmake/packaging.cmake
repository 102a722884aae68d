# What `cmake --install` puts where, and the Debian package CPack makes of
# it: the program, its manual page, and under share/doc/raytrace the README
# with the documents of docs/ it links to, the example scenes and the licence
# as Debian's copyright file.
include(GNUInstallDirs)

install(TARGETS raytrace RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# A stripped install (CPack's, or `cmake --install --strip`) also drops the
# .comment section, as Debian's own stripping does: the compilers' version
# strings that the static libraries bring along, of no use to a user.
install(CODE "
if(CMAKE_INSTALL_DO_STRIP)
  execute_process(COMMAND \"${CMAKE_OBJCOPY}\" --remove-section=.comment
                          \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/raytrace\"
                  COMMAND_ERROR_IS_FATAL ANY)
endif()
")

# Debian keeps manual pages and changelogs gzipped, with no name or time
# stamp in the header (-n), so that the same text gives the same bytes from
# any build directory at any time.
find_program(RAYTRACE_GZIP gzip)
set(raytrace_page "${PROJECT_SOURCE_DIR}/docs/raytrace.1")
set(raytrace_changelog "${PROJECT_SOURCE_DIR}/cmake/debian/changelog")
# The changelog's newest entry is this version's.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${raytrace_changelog}")
file(READ "${raytrace_changelog}" raytrace_changelog_text)
set(raytrace_months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
file(STRINGS "${raytrace_changelog}" raytrace_newest LIMIT_COUNT 1)
if(NOT raytrace_newest MATCHES "^raytrace \\(${PROJECT_VERSION}\\) ")
  message(FATAL_ERROR "${raytrace_changelog} starts with \"${raytrace_newest}\", not an entry for ${PROJECT_VERSION}")
endif()
if(RAYTRACE_GZIP)
  add_custom_command(OUTPUT raytrace.1.gz
    COMMAND ${CMAKE_COMMAND} -E copy "${raytrace_page}" raytrace.1
    COMMAND ${RAYTRACE_GZIP} -9 -n -f raytrace.1
    DEPENDS "${raytrace_page}"
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_command(OUTPUT changelog.gz
    COMMAND ${CMAKE_COMMAND} -E copy "${raytrace_changelog}" changelog
    COMMAND ${RAYTRACE_GZIP} -9 -n -f changelog
    DEPENDS "${raytrace_changelog}"
    COMMENT "Compressing the changelog"
    VERBATIM)
  add_custom_target(gzipped_docs ALL DEPENDS "${CMAKE_CURRENT_BINARY_DIR}/raytrace.1.gz"
                                             "${CMAKE_CURRENT_BINARY_DIR}/changelog.gz")
  install(FILES "${CMAKE_CURRENT_BINARY_DIR}/raytrace.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES "${CMAKE_CURRENT_BINARY_DIR}/changelog.gz" DESTINATION ${CMAKE_INSTALL_DOCDIR})
else()
  install(FILES "${raytrace_page}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(FILES "${raytrace_changelog}" DESTINATION ${CMAKE_INSTALL_DOCDIR})
endif()

# The README as it is, beside docs/ with the documents and the picture it
# links to, so that every link resolves in /usr/share/doc/raytrace too. They
# stay uncompressed, unlike Debian's larger documents, for the same reason.
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES docs/design.md docs/bounds.md docs/benchmark.md docs/development.md docs/showcase.png docs/bench-crowd.png
  DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)
# The scenes alone: an image rendered in the checkout stays out.
foreach(example first showcase)
  install(FILES examples/${example}/scene.txt DESTINATION ${CMAKE_INSTALL_DOCDIR}/examples/${example})
endforeach()

# The licence in Debian's machine-readable copyright format, made from
# LICENSE so that the two cannot differ. Debian names the MIT licence Expat.
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${PROJECT_SOURCE_DIR}/LICENSE")
file(READ "${PROJECT_SOURCE_DIR}/LICENSE" raytrace_licence)
string(REGEX MATCH "Copyright \\(c\\) ([^\n]+)" raytrace_copyright "${raytrace_licence}")
set(raytrace_copyright "${CMAKE_MATCH_1}")
string(FIND "${raytrace_licence}" "Permission is hereby granted" raytrace_terms_start)
string(SUBSTRING "${raytrace_licence}" ${raytrace_terms_start} -1 raytrace_terms)
string(STRIP "${raytrace_terms}" raytrace_terms)
string(REPLACE "\n\n" "\n.\n" raytrace_terms "${raytrace_terms}")
string(REPLACE "\n" "\n " raytrace_terms "${raytrace_terms}")
file(CONFIGURE OUTPUT copyright @ONLY CONTENT
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: raytrace

Files: *
Copyright: @raytrace_copyright@
License: Expat
 @raytrace_terms@
")
install(FILES "${CMAKE_CURRENT_BINARY_DIR}/copyright" DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The times of the files in the package: the newest changelog entry's, as
# Debian's own tools take them, so that two builds of one version give the
# same package bytes. CPack reads SOURCE_DATE_EPOCH; one already set in the
# environment wins.
string(REGEX MATCH "\n -- [^\n]*>  [A-Z][a-z][a-z], ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) ([0-9]+):([0-9]+):([0-9]+) \\+0000"
       raytrace_trailer "${raytrace_changelog_text}")
if(NOT raytrace_trailer)
  message(FATAL_ERROR "${raytrace_changelog}: the newest entry has no trailer line with a date in +0000")
endif()
set(raytrace_day ${CMAKE_MATCH_1})
set(raytrace_year ${CMAKE_MATCH_3})
math(EXPR raytrace_time "${CMAKE_MATCH_4} * 3600 + ${CMAKE_MATCH_5} * 60 + ${CMAKE_MATCH_6}")
list(FIND raytrace_months "${CMAKE_MATCH_2}" raytrace_month)
# Days from 1970-01-01 to the date, counting years from March so that a leap
# day ends one (the proleptic Gregorian calendar, years from 1970 on).
if(raytrace_month LESS 2)
  math(EXPR raytrace_year "${raytrace_year} - 1")
  math(EXPR raytrace_month "${raytrace_month} + 10")
else()
  math(EXPR raytrace_month "${raytrace_month} - 2")
endif()
math(EXPR raytrace_days "${raytrace_year} * 365 + ${raytrace_year} / 4 - ${raytrace_year} / 100 + ${raytrace_year} / 400 + (153 * ${raytrace_month} + 2) / 5 + ${raytrace_day} - 1 - 719468")
math(EXPR raytrace_epoch "${raytrace_days} * 86400 + ${raytrace_time}")
file(CONFIGURE OUTPUT cpack_project.cmake @ONLY CONTENT
"if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} @raytrace_epoch@)
endif()
")
set(CPACK_PROJECT_CONFIG_FILE "${CMAKE_CURRENT_BINARY_DIR}/cpack_project.cmake")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME raytrace)
set(CPACK_PACKAGE_VENDOR "the raytrace authors")
set(RAYTRACE_MAINTAINER "the raytrace authors <raytrace@example.org>" CACHE STRING
  "Name and address of the Debian package's maintainer")
set(CPACK_PACKAGE_CONTACT "${RAYTRACE_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${RAYTRACE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "command-line ray tracer of spheres and point lights")
set(CPACK_PACKAGE_DESCRIPTION "\
raytrace reads a scene of spheres, materials and point lights from scene.txt
in the current directory and writes the picture to test.tga there: an
orthographic camera, diffuse lighting, hard shadows and mirror bounces, the
same bytes on every run, compiler and CPU.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# A static program needs no shared library; a dynamic one depends on those
# dpkg-shlibdeps (package dpkg-dev) finds it linked against.
# The static one says why it is static to lintian, in the override file's
# comment.
if(RAYTRACE_STATIC AND CMAKE_BUILD_TYPE STREQUAL "Release")
  install(FILES cmake/debian/lintian-overrides DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/lintian/overrides
    RENAME raytrace)
else()
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
