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

# The system packages, each looked up once for the whole tree; components
# link the imported targets PkgConfig::<NAME>.
find_package(PkgConfig REQUIRED)
pkg_check_modules(SQLITE3 REQUIRED IMPORTED_TARGET GLOBAL sqlite3)
pkg_check_modules(SODIUM REQUIRED IMPORTED_TARGET GLOBAL libsodium)
pkg_check_modules(ARGON2 REQUIRED IMPORTED_TARGET GLOBAL libargon2)
pkg_check_modules(ICU REQUIRED IMPORTED_TARGET GLOBAL icu-uc)
# The spoof checker (confusable skeletons of host labels) is in ICU's i18n part.
pkg_check_modules(ICU_I18N REQUIRED IMPORTED_TARGET GLOBAL icu-i18n)
pkg_check_modules(PSL REQUIRED IMPORTED_TARGET GLOBAL libpsl)
pkg_check_modules(RE2 REQUIRED IMPORTED_TARGET GLOBAL re2)
pkg_check_modules(FLATBUFFERS REQUIRED IMPORTED_TARGET GLOBAL flatbuffers)

# tessary_component(<name> [DEPS ...] [PRIVATE_DEPS ...] [TEST_DEPS ...])
# The component in the current folder: the static library tessary_<name>
# from every .cpp file of the folder, and, with tests, the GoogleTest
# executable <name>_tests from every tests/*_test.cpp (linking the library
# and TEST_DEPS). Its public headers sit beside its sources and are included
# as "<name>/<header>.h" from libs/.
function(tessary_component name)
  cmake_parse_arguments(ARG "" "" "DEPS;PRIVATE_DEPS;TEST_DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  add_library(tessary_${name} STATIC ${sources})
  target_include_directories(tessary_${name} PUBLIC ${PROJECT_SOURCE_DIR}/libs)
  target_compile_options(tessary_${name} PRIVATE ${TESSARY_WARNINGS})
  target_link_libraries(tessary_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  file(GLOB test_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/tests/*_test.cpp)
  if(test_sources)
    tessary_test(${name}_tests SOURCES ${test_sources} DEPS tessary_${name} ${ARG_TEST_DEPS})
  endif()
endfunction()

# tessary_test(<name> SOURCES ... DEPS ...): a GoogleTest executable run by
# ctest.
function(tessary_test name)
  if(NOT TESSARY_TESTS)
    return()
  endif()
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_compile_options(${name} PRIVATE ${TESSARY_WARNINGS})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} tessary_test_support
                        GTest::gtest GTest::gmock GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE TESSARY_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
  include(GoogleTest)
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
endfunction()
