# The core of a build with unsafe key derivation must never keep profiles on
# disk: given a data directory it exits with status 1 and a reason on
# standard error, and creates nothing. Without one it serves as usual.
# UNSAFE_KDF is false for a configuration that derives keys at full cost (a
# release configuration of a multi-configuration build): its core must keep
# the data directory as any core does.
#   cmake -DCORE=<tessary-core> -DUNSAFE_KDF=<0|1> -DWORK=<scratch directory> -P refuses_data_dir.cmake
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}")
set(health "${WORK}/health.jsonl")
file(WRITE "${health}" "{\"id\":\"1\",\"method\":\"core.health\"}\n")

if(NOT UNSAFE_KDF)
  execute_process(COMMAND "${CORE}" --data-dir "${WORK}/profiles" INPUT_FILE "${health}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 0 OR NOT EXISTS "${WORK}/profiles/profiles.db")
    message(FATAL_ERROR "a core with full-cost keys kept no data directory: status ${status}, ${err}")
  endif()
  return()
endif()

# Each case: the arguments after the program name, separated by '|'.
set(cases
  "--data-dir|${WORK}/profiles"
  "--data-dir=${WORK}/profiles"
  "--data-dir|${WORK}/ignored|--data-dir|${WORK}/profiles"
  "--data-dir|${WORK}/missing/parent/profiles")
foreach(case IN LISTS cases)
  string(REPLACE "|" ";" args "${case}")
  execute_process(COMMAND "${CORE}" ${args} INPUT_FILE "${health}"
                  RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT status EQUAL 1)
    message(FATAL_ERROR "${case}: exit status ${status}, expected 1")
  endif()
  if(NOT out STREQUAL "")
    message(FATAL_ERROR "${case}: answered on standard output: ${out}")
  endif()
  if(NOT err MATCHES "fuzzing build with unsafe key derivation; it refuses a data directory")
    message(FATAL_ERROR "${case}: no reason on standard error: ${err}")
  endif()
  file(GLOB made "${WORK}/*")
  list(REMOVE_ITEM made "${health}")
  if(made)
    message(FATAL_ERROR "${case}: created ${made}")
  endif()
endforeach()

# A trailing --data-dir without a value names no directory.
execute_process(COMMAND "${CORE}" --data-dir "${WORK}/profiles" --data-dir INPUT_FILE "${health}"
                RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status EQUAL 0 OR NOT out MATCHES "^{\"id\":\"1\",\"result\":")
  message(FATAL_ERROR "without a data directory: status ${status}, output ${out}, ${err}")
endif()
