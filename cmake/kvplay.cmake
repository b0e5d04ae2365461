# Shared build settings and helpers for every folder.

add_library(kv_options INTERFACE)
target_compile_options(kv_options INTERFACE -Wall -Wextra)
if(KVPLAY_WERROR)
  target_compile_options(kv_options INTERFACE -Werror)
endif()
# GCC 12 reports -Wrestrict, -Warray-bounds and -Wstringop-overread falsely
# inside the standard library's string and vector code once it optimises
# (GCC bugs 105329, 105651 and 106199): those three warnings are off for
# optimised GCC 12 builds, and only there.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(kv_options INTERFACE
    $<$<NOT:$<CONFIG:Debug>>:-Wno-restrict -Wno-array-bounds -Wno-stringop-overread>)
endif()
target_include_directories(kv_options INTERFACE ${PROJECT_SOURCE_DIR}/src)

if(KVPLAY_SANITIZE)
  target_compile_options(kv_options INTERFACE
    -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  target_link_options(kv_options INTERFACE -fsanitize=address,undefined)
endif()
if(KVPLAY_FUZZ)
  target_compile_options(kv_options INTERFACE
    -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
  target_link_options(kv_options INTERFACE -fsanitize=address,undefined)
endif()

# kv_library(NAME DIR [DEPS ...]): a static library of every .cpp in DIR
# (not recursive), linked to DEPS. Sources are found with CONFIGURE_DEPENDS
# so new files need no list edits.
function(kv_library name dir)
  file(GLOB _src CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(_src)
    add_library(${name} STATIC ${_src})
    target_link_libraries(${name} PUBLIC kv_options ${ARGN})
  else()
    # No sources yet: an interface library; private dependencies wait for sources.
    set(_deps ${ARGN})
    list(FIND _deps PRIVATE _at)
    if(_at GREATER -1)
      list(SUBLIST _deps 0 ${_at} _deps)
    endif()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE kv_options ${_deps})
  endif()
endfunction()

# kv_test_dir(NAME DIR [DEPS ...]): one GoogleTest executable of every .cpp
# in DIR and below, its tests discovered into CTest.
function(kv_test_dir name dir)
  file(GLOB_RECURSE _src CONFIGURE_DEPENDS ${dir}/*.cpp)
  if(NOT _src)
    return()
  endif()
  add_executable(${name} ${_src})
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gmock GTest::gtest_main)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT
      "KVPLAY_TEST_TMP=${CMAKE_BINARY_DIR}/test-tmp;XDG_CONFIG_HOME=${CMAKE_BINARY_DIR}/test-tmp/config;XDG_CACHE_HOME=${CMAKE_BINARY_DIR}/test-tmp/cache")
endfunction()
