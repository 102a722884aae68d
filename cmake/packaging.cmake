# What `cmake --install` puts where, and the Debian package CPack makes of
# it: the program, its manual page, and under share/doc/raytrace the README,
# the example scenes and the licence as Debian's copyright file.
include(GNUInstallDirs)

install(TARGETS raytrace RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Debian keeps manual pages gzipped, with no name or time stamp in the header
# so that the same page gives the same bytes.
find_program(RAYTRACE_GZIP gzip)
set(raytrace_page "${PROJECT_SOURCE_DIR}/docs/raytrace.1")
if(RAYTRACE_GZIP)
  add_custom_command(OUTPUT raytrace.1.gz
    COMMAND ${CMAKE_COMMAND} -E copy "${raytrace_page}" raytrace.1
    COMMAND ${RAYTRACE_GZIP} -9 -n -f raytrace.1
    DEPENDS "${raytrace_page}"
    COMMENT "Compressing the manual page"
    VERBATIM)
  add_custom_target(manual_page ALL DEPENDS "${CMAKE_CURRENT_BINARY_DIR}/raytrace.1.gz")
  install(FILES "${CMAKE_CURRENT_BINARY_DIR}/raytrace.1.gz" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
else()
  install(FILES "${raytrace_page}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()

install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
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

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME raytrace)
set(CPACK_PACKAGE_VENDOR "the raytrace authors")
set(CPACK_PACKAGE_CONTACT "the raytrace authors")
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
if(NOT (RAYTRACE_STATIC AND CMAKE_BUILD_TYPE STREQUAL "Release"))
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
endif()
include(CPack)
