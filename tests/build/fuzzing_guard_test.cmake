# Key derivation at the fuzzing cost never reaches a release build. Configures
# this source tree in a scratch build tree:
#   cmake -DSOURCE=<tree> -DWORK=<scratch> -DMODE=single|multi
#         -DC_COMPILER=<cc> -DCXX_COMPILER=<c++> -P fuzzing_guard_test.cmake
# single: every release build type, however it is spelt, is refused at
#         configure time (the tree keeps its cache, so each further case
#         costs no compiler checks);
# multi:  a multi-configuration build defines TESSARY_FUZZING_UNSAFE_KDF in
#         its Debug and RelWithDebInfo configurations and in no other.
file(REMOVE_RECURSE "${WORK}")
set(fuzzing -DTESSARY_FUZZ=ON -DTESSARY_FUZZING_UNSAFE_KDF=ON -DTESSARY_TESTS=OFF
    -DTESSARY_BENCH=OFF -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER})

if(MODE STREQUAL "single")
  foreach(type Release release RELEASE MinSizeRel minsizerel "Release " Production)
    execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${WORK}" -G Ninja ${fuzzing}
                            "-DCMAKE_BUILD_TYPE=${type}"
                    RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
    if(status EQUAL 0 OR NOT err MATCHES "must never be enabled in a release build")
      message(FATAL_ERROR "build type '${type}' was not refused (status ${status}): ${err}")
    endif()
  endforeach()
elseif(MODE STREQUAL "multi")
  execute_process(COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${WORK}" -G "Ninja Multi-Config"
                          ${fuzzing} "-DCMAKE_CONFIGURATION_TYPES=Debug;release;MinSizeRel;RelWithDebInfo"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "the multi-configuration build did not configure: ${err}")
  endif()
  # Every compile command of every configuration is one line of the database.
  file(STRINGS "${WORK}/compile_commands.json" commands REGEX "\"command\"")
  set(with_define "")
  set(configs "")
  foreach(command IN LISTS commands)
    if(NOT command MATCHES "CMAKE_INTDIR=[^A-Za-z]*([A-Za-z]+)")
      continue()
    endif()
    set(config "${CMAKE_MATCH_1}")
    list(APPEND configs "${config}")
    if(command MATCHES "-DTESSARY_FUZZING_UNSAFE_KDF")
      list(APPEND with_define "${config}")
    endif()
  endforeach()
  list(REMOVE_DUPLICATES configs)
  list(REMOVE_DUPLICATES with_define)
  list(SORT configs)
  list(SORT with_define)
  if(NOT configs STREQUAL "Debug;MinSizeRel;RelWithDebInfo;release")
    message(FATAL_ERROR "compile commands found for '${configs}', expected all four configurations")
  endif()
  if(NOT with_define STREQUAL "Debug;RelWithDebInfo")
    message(FATAL_ERROR "TESSARY_FUZZING_UNSAFE_KDF defined in '${with_define}'")
  endif()
else()
  message(FATAL_ERROR "MODE must be single or multi")
endif()
file(REMOVE_RECURSE "${WORK}")
