# Install rules: the programs, the headers with a CMake package and a pkg-config file, the man
# pages, the licence, the README and the guides with their pictures; from a build for the browser (the web
# preset), the page unionfind-lab.html alone, into the documentation directory where the
# README tells how to use it.
if(UNIONFIND_WEB)
  install(FILES ${PROJECT_BINARY_DIR}/unionfind-lab.html DESTINATION ${CMAKE_INSTALL_DOCDIR})
  return()
endif()

include(CMakePackageConfigHelpers)

set(config_dir ${CMAKE_INSTALL_LIBDIR}/cmake/unionfind)

install(TARGETS unionfind_headers EXPORT unionfindTargets)
install(DIRECTORY include/unionfind DESTINATION ${CMAKE_INSTALL_INCLUDEDIR})
install(EXPORT unionfindTargets NAMESPACE unionfind:: DESTINATION ${config_dir})

configure_package_config_file(cmake/unionfindConfig.cmake.in unionfindConfig.cmake
                              INSTALL_DESTINATION ${config_dir})
write_basic_package_version_file(unionfindConfigVersion.cmake COMPATIBILITY SameMajorVersion
                                 ARCH_INDEPENDENT)
install(FILES ${PROJECT_BINARY_DIR}/unionfindConfig.cmake
              ${PROJECT_BINARY_DIR}/unionfindConfigVersion.cmake
        DESTINATION ${config_dir})

# Header-only, so the pkg-config file goes where architecture-independent ones do.
configure_file(cmake/unionfind.pc.in unionfind.pc @ONLY)
install(FILES ${PROJECT_BINARY_DIR}/unionfind.pc DESTINATION ${CMAKE_INSTALL_DATADIR}/pkgconfig)

install(FILES LICENSE README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# The guides and the pictures they show, where the README's relative links (docs/...) find them.
install(DIRECTORY docs/ DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs FILES_MATCHING PATTERN "*.md"
        PATTERN "*.svg" PATTERN "*.png")

if(UNIONFIND_PROGRAMS)
  install(TARGETS unionfind unionfind-view RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES man/unionfind.1 man/unionfind-view.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
  install(TARGETS unionfind-lab RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
  install(FILES man/unionfind-lab.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endif()
