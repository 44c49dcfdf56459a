# What `cmake --install` puts under the prefix: the command with the package loader it
# starts, the libraries a host links with their public headers, the CMake package
# Merivo and the pkg-config files, the component packages and the manual page.
# Everything installed finds the rest relative to where it lies, so the tree works from
# any prefix.
include(CMakePackageConfigHelpers)

# The component packages with the run-time packages they require.
set(MERIVO_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/merivo)
set(MERIVO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Merivo)

get_property(libraries GLOBAL PROPERTY MERIVO_PUBLIC_LIBRARIES)
install(TARGETS ${libraries} EXPORT MerivoTargets)
get_property(headers GLOBAL PROPERTY MERIVO_PUBLIC_HEADERS)
foreach(name IN LISTS headers)
  cmake_path(GET name PARENT_PATH folder)
  install(FILES src/${name} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/merivo/${folder})
endforeach()

install(EXPORT MerivoTargets NAMESPACE Merivo:: DESTINATION ${MERIVO_CMAKE_DIR})
configure_package_config_file(cmake/MerivoConfig.cmake.in
  ${PROJECT_BINARY_DIR}/MerivoConfig.cmake INSTALL_DESTINATION ${MERIVO_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/MerivoConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/MerivoConfig.cmake
  ${PROJECT_BINARY_DIR}/MerivoConfigVersion.cmake DESTINATION ${MERIVO_CMAKE_DIR})

# merivo.pc and merivo-batch.pc name their prefix relative to their own folder.
file(RELATIVE_PATH MERIVO_PC_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
foreach(pc merivo merivo-batch)
  configure_file(cmake/${pc}.pc.in ${PROJECT_BINARY_DIR}/${pc}.pc @ONLY)
  install(FILES ${PROJECT_BINARY_DIR}/${pc}.pc DESTINATION ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
endforeach()

# The command starts the loader beside it; the loader and the packages find the
# run-time packages through a search path relative to their own place.
file(RELATIVE_PATH loaderToPackages /${CMAKE_INSTALL_BINDIR} /${MERIVO_PACKAGE_DIR})
set_target_properties(merivo_packages PROPERTIES INSTALL_RPATH "$ORIGIN/${loaderToPackages}")
set_target_properties(MerivoBase MerivoDB MerivoD3 MerivoD4 PROPERTIES INSTALL_RPATH "$ORIGIN")
install(TARGETS merivo_command merivo_packages merivo_serve_command
  RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(TARGETS MerivoBase MerivoDB MerivoD3 MerivoD4 LIBRARY DESTINATION ${MERIVO_PACKAGE_DIR})

install(FILES doc/merivo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
