# Build helpers shared by every folder.

set(KALDO_WARNINGS -Wall -Wextra -Wno-unused-parameter -Wno-missing-field-initializers)

# The fuzz build: everything instrumented for libFuzzer and checked by the sanitizers; the
# fuzz targets link the fuzzer's driver (tests/fuzz).
if(KALDO_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "KALDO_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++)")
  endif()
  set(KALDO_SANITIZE ON)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(KALDO_SANITIZE)
  set(KALDO_SAN_FLAGS -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  add_compile_options(${KALDO_SAN_FLAGS})
  add_link_options(${KALDO_SAN_FLAGS})
endif()

# Include roots: "base/winstr.h" names src/base/winstr.h, "win16/gmem.h" names platform/win16/gmem.h.
set(KALDO_INCLUDE_DIRS ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/platform ${CMAKE_BINARY_DIR}/generated)

# kaldo_platform_library(<name> [LIBS ...] [EXCLUDE regex]): a static library of the *.cpp
# files in the current folder (less those matching EXCLUDE).
function(kaldo_platform_library name)
  cmake_parse_arguments(ARG "" "EXCLUDE" "LIBS;SOURCES" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  add_library(${name} STATIC ${srcs} ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${KALDO_INCLUDE_DIRS})
  target_compile_options(${name} PRIVATE ${KALDO_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_LIBS})
endfunction()

# kaldo_src_folder(<name> [SOURCES ...] [PATTERN glob] [EXCLUDE regex]): an object library of
# the *.cpp files (or those matching PATTERN, less those matching EXCLUDE) of a src/ folder;
# src/CMakeLists.txt links every one of them into the program library `kaldo`.
function(kaldo_src_folder name)
  cmake_parse_arguments(ARG "" "PATTERN;EXCLUDE" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_PATTERN)
    set(ARG_PATTERN "*.cpp")
  endif()
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_PATTERN})
  if(ARG_EXCLUDE)
    list(FILTER srcs EXCLUDE REGEX "${ARG_EXCLUDE}")
  endif()
  add_library(kaldo_${name} OBJECT ${srcs} ${ARG_SOURCES})
  target_include_directories(kaldo_${name} PUBLIC ${KALDO_INCLUDE_DIRS})
  target_compile_options(kaldo_${name} PRIVATE ${KALDO_WARNINGS})
  target_link_libraries(kaldo_${name} PUBLIC kaldo_platform ${ARG_LIBS})
  set_property(GLOBAL APPEND PROPERTY KALDO_SRC_OBJECTS kaldo_${name})
  # The string table and the texts' names (src/resources), which any unit may include.
  if(TARGET kaldo_strids)
    add_dependencies(kaldo_${name} kaldo_strids)
  endif()
endfunction()

# Test units do little work of their own but include the test framework: they compile
# without optimisation, with line tables only (enough for a backtrace and a debugger's
# stepping), and share one precompiled header of the framework (the target kaldo_testpch,
# tests/CMakeLists.txt). -Winvalid-pch says so when a unit cannot use it.
set(KALDO_TEST_FLAGS -O0 -g1 -Winvalid-pch)
# Where a test finds the sources and the build.
set(KALDO_TEST_DEFS KALDO_SOURCE_DIR="${CMAKE_SOURCE_DIR}" KALDO_BINARY_DIR="${CMAKE_BINARY_DIR}")

# kaldo_test_unit(<target>): a target whose units are test units as above. ccache caches
# units with a precompiled header only when told to trust it.
function(kaldo_test_unit target)
  target_compile_options(${target} PRIVATE ${KALDO_WARNINGS} ${KALDO_TEST_FLAGS})
  # One code model for the header and every unit (Qt asks for position-independent code).
  set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  if(NOT target STREQUAL "kaldo_testpch")
    target_precompile_headers(${target} REUSE_FROM kaldo_testpch)
  endif()
  if(CMAKE_CXX_COMPILER_LAUNCHER MATCHES "ccache")
    set_target_properties(${target} PROPERTIES CXX_COMPILER_LAUNCHER
      "env;CCACHE_SLOPPINESS=pch_defines,time_macros,include_file_mtime,include_file_ctime;${CMAKE_CXX_COMPILER_LAUNCHER}")
  endif()
endfunction()

# kaldo_test_folder(<name> LIBS ... [TESTPROPS ...]): one GoogleTest program of the *_test.cpp
# files of a tests/ folder, its cases registered with CTest (TESTPROPS: further CTest
# properties of every case, such as a fixture they need).
function(kaldo_test_folder name)
  cmake_parse_arguments(ARG "" "" "LIBS;SOURCES;TESTPROPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT srcs)
    return()
  endif()
  add_executable(test_${name} ${srcs} ${ARG_SOURCES} ${CMAKE_SOURCE_DIR}/tests/support/main.cpp)
  target_include_directories(test_${name} PRIVATE ${KALDO_INCLUDE_DIRS} ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(test_${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(test_${name} PRIVATE ${KALDO_TEST_DEFS})
  kaldo_test_unit(test_${name})
  gtest_discover_tests(test_${name} DISCOVERY_TIMEOUT 60
    # One variable only: a list would reach the test script split. The sanitizer options
    # come from tests/support/main.cpp.
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen"
    ${ARG_TESTPROPS})
endfunction()
