# The Debian packages, which cpack -G DEB builds (the deb preset): unionfind, the programs with
# their man pages, the README, the guides and the lab in the browser when it was built; and
# libunionfind-dev, the headers with the CMake package and the pkg-config file. Each carries a
# copyright file in the machine-readable format, made from LICENSE, and a changelog; the man
# pages and the changelog are compressed with gzip -9n, which stores no name and no time, so
# that the same sources give the same packages.
if(NOT UNIONFIND_PROGRAMS)
  message(FATAL_ERROR "UNIONFIND_DEBIAN needs UNIONFIND_PROGRAMS")
endif()
find_program(UNIONFIND_GZIP gzip REQUIRED)

set(UNIONFIND_DEB_MAINTAINER "unionfind maintainers <unionfind@example.org>" CACHE STRING
    "The Maintainer field of the Debian packages: a name and an address")
set(CPACK_DEBIAN_PACKAGE_RELEASE 1)
set(deb_version ${PROJECT_VERSION}-${CPACK_DEBIAN_PACKAGE_RELEASE})
set(debian ${PROJECT_BINARY_DIR}/debian)
file(MAKE_DIRECTORY ${debian})

function(compress source target)  # gzip -9n: the same bytes on every build
  execute_process(COMMAND ${UNIONFIND_GZIP} -9nc ${source} OUTPUT_FILE ${target}
                  COMMAND_ERROR_IS_FATAL ANY)
endfunction()

set(man_pages man/unionfind.1 man/unionfind-view.1 man/unionfind-lab.1)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${man_pages} LICENSE
             cmake/debian/changelog.in)
foreach(page IN LISTS man_pages)
  get_filename_component(name ${page} NAME)
  compress(${PROJECT_SOURCE_DIR}/${page} ${debian}/${name}.gz)
  install(FILES ${debian}/${name}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)
endforeach()

configure_file(cmake/debian/changelog.in ${debian}/changelog @ONLY)
compress(${debian}/changelog ${debian}/changelog.Debian.gz)

# The copyright file: the holder from LICENSE's copyright line, and its terms, each line
# indented by a space and each empty line a lone dot.
file(READ LICENSE licence)
if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE: no copyright line followed by the terms")
endif()
set(holder ${CMAKE_MATCH_1})
string(REPLACE "\n" "\n " terms " ${CMAKE_MATCH_2}")
string(REPLACE "\n \n" "\n .\n" terms "${terms}")
file(WRITE ${debian}/copyright
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: ${PROJECT_NAME}\n"
     "Upstream-Contact: ${UNIONFIND_DEB_MAINTAINER}\n\n"
     "Files: *\n"
     "Copyright: ${holder}\n"
     "License: Expat\n"
     "${terms}\n")

set(components programs dev)
set(packages unionfind libunionfind-dev)
foreach(component package IN ZIP_LISTS components packages)
  install(FILES ${debian}/copyright ${debian}/changelog.Debian.gz
          DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/${package} COMPONENT ${component})
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL programs dev)
set(CPACK_PACKAGE_VENDOR "the unionfind authors")
set(CPACK_PACKAGE_CONTACT ${UNIONFIND_DEB_MAINTAINER})
# Each package's description has a synopsis of its own, in its first line.
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "")
set(CPACK_PACKAGING_INSTALL_PREFIX ${CMAKE_INSTALL_PREFIX})
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

set(CPACK_DEBIAN_PROGRAMS_PACKAGE_NAME unionfind)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SECTION education)
set(CPACK_DEBIAN_PROGRAMS_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PROGRAMS_DESCRIPTION "see how the find operation of a union-find forest works
unionfind links nodes at random into trees and answers, for each node named,
the root that the walk along the parent links ends at. unionfind-view draws
the forest of a saved run as text or as an SVG picture, marks each walk and
checks every answer. unionfind-lab runs every operation of the structure
(unify, find, compress, undo and more) and writes a page that steps through
each of them, with the code that runs beside each step.

The documentation directory holds the guides and, when it was built,
unionfind-lab.html, the lab compiled to WebAssembly in one page that works
opened from disk.")

set(CPACK_DEBIAN_DEV_PACKAGE_NAME libunionfind-dev)
set(CPACK_DEBIAN_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_DEV_PACKAGE_ARCHITECTURE all)
set(CPACK_DEBIAN_DEV_PACKAGE_SUGGESTS unionfind)
set(CPACK_DEBIAN_DEV_DESCRIPTION "header-only C++20 union-find (disjoint-set) forest
The UnionFind structure: unify by size, find, connected, path compression,
group sizes and listings, with an observer that is told every step. It needs
the C++ standard library only, and comes with a CMake package (find_package
(unionfind)) and a pkg-config file (pkg-config --cflags unionfind).")

include(CPack)
