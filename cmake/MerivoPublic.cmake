# The public side of Merivo's libraries: what a host program includes and needs to
# compile. A host sees only the public headers, included as <merivo/...>, through a tree
# of links to them in the build folder (when it adds Merivo with add_subdirectory) or
# through include/ under the prefix Merivo was installed into; the tree's own targets
# reach their headers through the include roots of MerivoLayers.cmake.

set(MERIVO_PUBLIC_INCLUDE_DIR ${PROJECT_BINARY_DIR}/public-include)
file(REMOVE_RECURSE ${MERIVO_PUBLIC_INCLUDE_DIR})

# merivo_public_header(HEADER NAME)
# Makes HEADER, relative to the current folder, a public header that hosts include as
# <NAME>.
function(merivo_public_header header name)
  cmake_path(ABSOLUTE_PATH header BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
             OUTPUT_VARIABLE source)
  if(NOT EXISTS ${source})
    message(FATAL_ERROR "public header ${source} does not exist")
  endif()
  cmake_path(GET name PARENT_PATH folder)
  file(MAKE_DIRECTORY ${MERIVO_PUBLIC_INCLUDE_DIR}/${folder})
  file(CREATE_LINK ${source} ${MERIVO_PUBLIC_INCLUDE_DIR}/${name} SYMBOLIC)
  set_property(GLOBAL APPEND PROPERTY MERIVO_PUBLIC_HEADERS "${source}|${name}")
endfunction()

# merivo_public_library(TARGET [HEADERS HEADER...])
# Makes TARGET a library a host links: exported as Merivo::NAME (TARGET without its
# "merivo_"), with C++20 and the public include tree as usage requirements. HEADERS,
# relative to the current folder, are its public headers, included as in the tree
# (<merivo/datasets/SQLiteQuery.h>).
function(merivo_public_library target)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "HEADERS")
  merivo_usage_scope(${target} scope)
  string(REGEX REPLACE "^merivo_" "" exportName ${target})
  set_target_properties(${target} PROPERTIES EXPORT_NAME ${exportName})
  target_compile_features(${target} ${scope} cxx_std_20)
  target_include_directories(${target} INTERFACE
    $<BUILD_INTERFACE:$<$<NOT:${MERIVO_INSIDE}>:${MERIVO_PUBLIC_INCLUDE_DIR}>>
    $<INSTALL_INTERFACE:${CMAKE_INSTALL_INCLUDEDIR}>)
  foreach(header IN LISTS arg_HEADERS)
    cmake_path(ABSOLUTE_PATH header BASE_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}
               OUTPUT_VARIABLE source)
    cmake_path(RELATIVE_PATH source BASE_DIRECTORY ${PROJECT_SOURCE_DIR}/src OUTPUT_VARIABLE path)
    merivo_include_name(${path} name)
    merivo_public_header(${header} ${name})
  endforeach()
  set_property(GLOBAL APPEND PROPERTY MERIVO_PUBLIC_LIBRARIES ${target})
endfunction()
