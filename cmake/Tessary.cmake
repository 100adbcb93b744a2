# Shared compile settings and small helpers for the component targets.

set(TESSARY_WARNINGS -Wall -Wextra -Wpedantic -Wshadow -Wnon-virtual-dtor
    -Wcast-align -Wunused -Woverloaded-virtual -Wimplicit-fallthrough)
# GCC 12 at -O3 reports overlapping copies and uninitialised members inside
# libstdc++'s own string code where there are none; keep Release builds quiet.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  list(APPEND TESSARY_WARNINGS $<$<CONFIG:Release>:-Wno-restrict> $<$<CONFIG:Release>:-Wno-maybe-uninitialized>)
endif()

if(TESSARY_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
  # The sanitizers' instrumentation defeats GCC's flow analysis, which then
  # reports uninitialised values inside the standard library.
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  add_link_options(-fsanitize=address,undefined)
endif()

if(TESSARY_FUZZ)
  # Undefined behaviour stops the target, so that libFuzzer reports the input.
  add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                      -fno-sanitize-recover=undefined)
  add_link_options(-fsanitize=address,undefined)
endif()

# tessary_library(<name> SOURCES ... [DEPS ...] [PRIVATE_DEPS ...])
# Creates the static library tessary_<name>; its public headers sit beside
# its sources and are included as "<name>/<header>.h" from libs/.
function(tessary_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(tessary_${name} STATIC ${ARG_SOURCES})
  target_include_directories(tessary_${name} PUBLIC ${PROJECT_SOURCE_DIR}/libs)
  target_compile_options(tessary_${name} PRIVATE ${TESSARY_WARNINGS})
  target_link_libraries(tessary_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
endfunction()

# tessary_test(<name> SOURCES ... DEPS ...): a GoogleTest executable run by ctest.
function(tessary_test name)
  if(NOT TESSARY_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${TESSARY_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE
    TESSARY_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
    TESSARY_TESTDATA_DIR="${PROJECT_SOURCE_DIR}/../shared/testdata")
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
