# What `cmake --install` puts under the prefix: the command with the package loader it
# starts, the libraries a host links with their public headers, the CMake package
# Merivo and the pkg-config files, the component packages and the manual page.
# Everything installed finds the rest relative to where it lies, so the tree works from
# any prefix.
include(CMakePackageConfigHelpers)

# The component packages with the run-time packages they require.
set(MERIVO_PACKAGE_DIR ${CMAKE_INSTALL_LIBDIR}/merivo)
set(MERIVO_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/Merivo)

# The libraries, each a component of the package by its name. A shared build installs
# libmerivo.so alone, and the names of the parts it holds stand for it.
get_property(libraries GLOBAL PROPERTY MERIVO_PUBLIC_LIBRARIES)
if(BUILD_SHARED_LIBS)
  set(installed merivo_shared)
  foreach(library IN LISTS libraries)
    get_target_property(name ${library} EXPORT_NAME)
    if(NOT library STREQUAL merivo_shared)
      add_library(merivo_part_${name} INTERFACE)
      target_link_libraries(merivo_part_${name} INTERFACE merivo_shared)
      set_target_properties(merivo_part_${name} PROPERTIES EXPORT_NAME ${name})
      list(APPEND installed merivo_part_${name})
    endif()
  endforeach()
  # In its folder beside the command and the packages, it finds what it needs by itself.
  set_target_properties(merivo_shared PROPERTIES INSTALL_RPATH "$ORIGIN")
else()
  set(installed ${libraries})
endif()
install(TARGETS ${installed} EXPORT MerivoTargets)
set(MERIVO_COMPONENTS "")
foreach(library IN LISTS installed)
  get_target_property(name ${library} EXPORT_NAME)
  list(APPEND MERIVO_COMPONENTS ${name})
endforeach()
list(SORT MERIVO_COMPONENTS)
if(BUILD_SHARED_LIBS)
  set(MERIVO_SHARED TRUE)
else()
  set(MERIVO_SHARED FALSE)
endif()
get_property(headers GLOBAL PROPERTY MERIVO_PUBLIC_HEADERS)
foreach(header IN LISTS headers)
  string(REPLACE "|" ";" header ${header})
  list(GET header 0 source)
  list(GET header 1 name)
  cmake_path(GET name PARENT_PATH folder)
  install(FILES ${source} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/${folder})
endforeach()

install(EXPORT MerivoTargets NAMESPACE Merivo:: DESTINATION ${MERIVO_CMAKE_DIR})
configure_package_config_file(cmake/MerivoConfig.cmake.in
  ${PROJECT_BINARY_DIR}/MerivoConfig.cmake INSTALL_DESTINATION ${MERIVO_CMAKE_DIR})
write_basic_package_version_file(${PROJECT_BINARY_DIR}/MerivoConfigVersion.cmake
  COMPATIBILITY SameMinorVersion)
install(FILES ${PROJECT_BINARY_DIR}/MerivoConfig.cmake
  ${PROJECT_BINARY_DIR}/MerivoConfigVersion.cmake DESTINATION ${MERIVO_CMAKE_DIR})

# merivo.pc and merivo-batch.pc name their prefix relative to their own folder. The
# static libraries need the libraries they use on the link line too; libmerivo.so
# brings its own, and a program linked with it finds it where it was installed.
file(RELATIVE_PATH MERIVO_PC_PREFIX /${CMAKE_INSTALL_LIBDIR}/pkgconfig /)
if(BUILD_SHARED_LIBS)
  set(MERIVO_PC_REQUIRES "")
  set(MERIVO_PC_LIBS " -Wl,-rpath,\${libdir}")
else()
  set(MERIVO_PC_REQUIRES "libpng libjpeg libgif pugixml zlib sqlite3 libxml-2.0 liblzma")
  string(APPEND MERIVO_PC_REQUIRES " icu-i18n icu-uc libcmark libqrencode")
  set(MERIVO_PC_LIBS " -lmerivo_batch -lmerivo_component -lmerivo_wordproc_docx")
  string(APPEND MERIVO_PC_LIBS " -lmerivo_wordproc -lmerivo_datasets -lmerivo_host")
  string(APPEND MERIVO_PC_LIBS " -lmerivo_framework -pthread")
endif()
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

# The Python module, where Debian's Python 3 keeps modules; a shared one finds libmerivo.so.
set(MERIVO_PYTHON_DIR lib/python3/dist-packages)
if(BUILD_SHARED_LIBS)
  file(RELATIVE_PATH moduleToLibraries /${MERIVO_PYTHON_DIR} /${CMAKE_INSTALL_LIBDIR})
  set_target_properties(merivo_python PROPERTIES INSTALL_RPATH "$ORIGIN/${moduleToLibraries}")
endif()
install(TARGETS merivo_python LIBRARY DESTINATION ${MERIVO_PYTHON_DIR})

install(FILES doc/merivo.1 DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
