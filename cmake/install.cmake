# Install rules: the programs, the headers with a CMake package and a pkg-config file, the man
# pages, the licence, the README and the guides with their pictures; from a build for the
# browser (the web preset), the page unionfind-lab.html alone, into the documentation directory
# where the guides tell how to use it. Two components, which the Debian packages follow:
# programs (the programs, their man pages and the documents) and dev (the library).
if(UNIONFIND_WEB)
  install(FILES ${PROJECT_BINARY_DIR}/unionfind-lab.html DESTINATION ${CMAKE_INSTALL_DOCDIR})
  return()
endif()

include(CMakePackageConfigHelpers)

# Where the CMake package goes: under lib by default, under share for a package that is the
# same on every architecture (the library is header-only).
set(UNIONFIND_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/unionfind CACHE STRING
    "Where the CMake package is installed, relative to the prefix")
set(config_dir ${UNIONFIND_CMAKE_DIR})

install(TARGETS unionfind_headers EXPORT unionfindTargets COMPONENT dev)
install(DIRECTORY include/unionfind DESTINATION ${CMAKE_INSTALL_INCLUDEDIR} COMPONENT dev)
install(EXPORT unionfindTargets NAMESPACE unionfind:: DESTINATION ${config_dir} COMPONENT dev)

configure_package_config_file(cmake/unionfindConfig.cmake.in unionfindConfig.cmake
                              INSTALL_DESTINATION ${config_dir})
write_basic_package_version_file(unionfindConfigVersion.cmake COMPATIBILITY SameMajorVersion
                                 ARCH_INDEPENDENT)
install(FILES ${PROJECT_BINARY_DIR}/unionfindConfig.cmake
              ${PROJECT_BINARY_DIR}/unionfindConfigVersion.cmake
        DESTINATION ${config_dir} COMPONENT dev)

# Header-only, so the pkg-config file goes where architecture-independent ones do.
configure_file(cmake/unionfind.pc.in unionfind.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/unionfind.pc DESTINATION ${CMAKE_INSTALL_DATADIR}/pkgconfig
        COMPONENT dev)

# A Debian package carries the licence in its copyright file instead.
if(NOT UNIONFIND_DEBIAN)
  install(FILES LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT programs)
endif()
install(FILES README.md DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT programs)
# The guides and the pictures they show, where the README's relative links (docs/...) find them.
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs COMPONENT programs
        FILES_MATCHING PATTERN "*.md" PATTERN "*.svg" PATTERN "*.png")
# The lab in the browser, from a build of the web preset, when there is one.
set(UNIONFIND_WEB_PAGE "" CACHE FILEPATH
    "unionfind-lab.html from a build of the web preset, installed with the programs when it exists")
if(UNIONFIND_WEB_PAGE)
  install(FILES ${UNIONFIND_WEB_PAGE} DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT programs
          OPTIONAL)
endif()

if(UNIONFIND_PROGRAMS)
  install(TARGETS unionfind unionfind-view unionfind-lab RUNTIME
          DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT programs)
  # The Debian packages install them compressed.
  if(NOT UNIONFIND_DEBIAN)
    install(FILES man/unionfind.1 man/unionfind-view.1 man/unionfind-lab.1
            DESTINATION ${CMAKE_INSTALL_MANDIR}/man1 COMPONENT programs)
  endif()
endif()

if(UNIONFIND_DEBIAN)
  include(cmake/debian.cmake)
endif()
