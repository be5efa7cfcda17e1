# The heavy headers nearly every file includes (the platform's, Direct3D's, the standard
# library's; GoogleTest's for the tests and benches) are parsed once per tree instead of once per
# file: parsing them was about two thirds of an average file's compile. A file compiles the same
# with or without them, since each includes what it uses; GCC falls back to reading the headers
# should a precompiled one not fit a target's flags.
option(KORVEL_PRECOMPILED_HEADERS "Precompile the platform's and the standard library's headers" ON)

set(KORVEL_PCH_HEADERS
  <winsock2.h> <windows.h> <d3d9.h> <d3dx9.h> <stdio.h>
  <algorithm> <cmath> <cstdint> <cstdio> <cstdlib> <cstring> <cwchar> <functional> <map> <memory>
  <new> <set> <string> <utility> <vector>)

# Every target below dir that compiles only C++ (resources and module definitions aside).
function(korvel_cxx_targets dir out)
  set(found)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    set(cxx_only TRUE)
    set(has_cxx FALSE)
    foreach(source ${sources})
      if(source MATCHES "\\.cpp$")
        set(has_cxx TRUE)
      elseif(NOT source MATCHES "\\.(rc|def|h|manifest)$")
        set(cxx_only FALSE)
      endif()
    endforeach()
    if(cxx_only AND has_cxx)
      list(APPEND found ${target})
    endif()
  endforeach()
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir ${subdirs})
    korvel_cxx_targets(${subdir} sub)
    list(APPEND found ${sub})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Called once every target exists: the targets that link GoogleTest share one precompiled header
# with it; every other target shares one without.
function(korvel_precompile_headers)
  if(NOT KORVEL_PRECOMPILED_HEADERS)
    return()
  endif()
  add_library(korvel_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch/Empty.cpp)
  target_precompile_headers(korvel_pch PRIVATE ${KORVEL_PCH_HEADERS})
  target_compile_options(korvel_pch PRIVATE -fpch-preprocess)
  if(BUILD_TESTING)
    add_library(korvel_test_pch OBJECT ${PROJECT_SOURCE_DIR}/cmake/pch/Empty.cpp)
    target_link_libraries(korvel_test_pch PRIVATE gmock gtest)
    target_precompile_headers(korvel_test_pch PRIVATE ${KORVEL_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h>)
    target_compile_options(korvel_test_pch PRIVATE -fpch-preprocess)
  endif()
  korvel_cxx_targets(${PROJECT_SOURCE_DIR} targets)
  foreach(target ${targets})
    if(target MATCHES "^korvel_(test_)?pch$" OR target MATCHES "^(gtest|gmock)(_main)?$")
      continue()
    endif()
    # GoogleTest's header only for targets that reach it: a program without its include folder
    # (a test's child process) cannot use that header, nor read its text instead.
    set(pch korvel_pch)
    get_target_property(links ${target} LINK_LIBRARIES)
    if(BUILD_TESTING AND links AND (gtest IN_LIST links OR gmock IN_LIST links OR korvel_test_support IN_LIST links))
      set(pch korvel_test_pch)
    endif()
    target_precompile_headers(${target} REUSE_FROM ${pch})
    # The compiler cache then hashes the precompiled header, not the headers' text.
    target_compile_options(${target} PRIVATE -fpch-preprocess)
  endforeach()
endfunction()
