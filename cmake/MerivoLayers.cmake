# The layers of the tree, as the build enforces them. Each library reaches headers
# through include roots in the build folder, where a path of src/ is included as
# <merivo/...>: src/framework/Classes.h as <merivo/framework/Classes.h>, src/merivo/core/
# Merivo.h as <merivo/core/Merivo.h>. A library sees the roots of what it links and of
# nothing else, so that an include across an edge its layer may not cross fails to
# compile: the component (src/merivo) reaches the framework and its host interfaces
# alone, the datasets no word processor, neither of them the component, the framework
# nothing above it, and the word processor's model, editing, automation and files each
# only those below. Targets of this tree see all the headers of what they link; a host
# that adds Merivo with add_subdirectory sees only the public ones (MerivoPublic.cmake).

# Whether the target that uses a library is one of this tree's.
set(MERIVO_INSIDE "$<PATH:IS_PREFIX,${PROJECT_SOURCE_DIR},$<TARGET_PROPERTY:SOURCE_DIR>>")

# merivo_usage_scope(TARGET OUT): the scope in which TARGET passes usage requirements on
# to what links it: INTERFACE for an interface library, PUBLIC for the others.
function(merivo_usage_scope target out)
  get_target_property(type ${target} TYPE)
  if(type STREQUAL "INTERFACE_LIBRARY")
    set(${out} INTERFACE PARENT_SCOPE)
  else()
    set(${out} PUBLIC PARENT_SCOPE)
  endif()
endfunction()

# merivo_include_name(PATH OUT): how PATH, a header or folder of src/, is included: the
# component's folders (merivo/...) as they are, the facade api/merivo.h as merivo/merivo.h,
# everything else under merivo/.
function(merivo_include_name path out)
  if(path STREQUAL "api/merivo.h")
    set(${out} merivo/merivo.h PARENT_SCOPE)
  elseif(path MATCHES "^merivo/")
    set(${out} ${path} PARENT_SCOPE)
  else()
    set(${out} merivo/${path} PARENT_SCOPE)
  endif()
endfunction()

# merivo_headers(TARGET PATH...)
# Gives TARGET an include root of its own that holds each PATH of src/ (a folder or a
# header) under the name it is included by, for TARGET and for the targets of this tree
# that link it.
function(merivo_headers target)
  set(root ${PROJECT_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  foreach(path IN LISTS ARGN)
    if(NOT EXISTS ${PROJECT_SOURCE_DIR}/src/${path})
      message(FATAL_ERROR "src/${path}, a header path of ${target}, does not exist")
    endif()
    merivo_include_name(${path} name)
    cmake_path(GET name PARENT_PATH folder)
    file(MAKE_DIRECTORY ${root}/${folder})
    file(CREATE_LINK ${PROJECT_SOURCE_DIR}/src/${path} ${root}/${name} SYMBOLIC)
  endforeach()
  merivo_usage_scope(${target} scope)
  target_include_directories(${target} ${scope} $<BUILD_INTERFACE:$<${MERIVO_INSIDE}:${root}>>)
endfunction()

# merivo_header_roots(TARGET SCOPE LIBRARY...)
# TARGET includes the headers of each LIBRARY (given its root by merivo_headers) without
# linking it: for what is built of a library's objects, as the packages are, and its users.
function(merivo_header_roots target scope)
  foreach(library IN LISTS ARGN)
    target_include_directories(${target} ${scope}
      $<BUILD_INTERFACE:$<${MERIVO_INSIDE}:${PROJECT_BINARY_DIR}/include/${library}>>)
  endforeach()
endfunction()
