# Fuzz targets: one per reader of outside input (tests/fuzz/).
#
# harmorel_fuzz_target(<name> SOURCES ... [LIBS ...] [INCLUDES ...]) builds, from a source that defines
# LLVMFuzzerTestOneInput:
#   fuzz_<name>_replay  always: a plain program that runs the target on files and
#                       folders. The build runs it once with --make-seeds to write the
#                       target's seed inputs; the CTest test fuzz.<name> replays the seeds
#                       and tests/fuzz/failed/<name>/, every input that ever failed.
#   fuzz_<name>         with HARMOREL_FUZZ (clang): the libFuzzer program that
#                       scripts/fuzz.sh runs.
option(HARMOREL_FUZZ "Build the fuzz targets as libFuzzer programs (clang)" OFF)

if(HARMOREL_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "HARMOREL_FUZZ needs clang (CMAKE_CXX_COMPILER=clang++)")
  endif()
  # Every library the targets reach reports its coverage to libFuzzer.
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

set(HARMOREL_FUZZ_DIR ${PROJECT_SOURCE_DIR}/tests/fuzz)

function(harmorel_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;INCLUDES" ${ARGN})
  set(support ${HARMOREL_FUZZ_DIR}/fuzz_support.cpp)
  set(replay fuzz_${name}_replay)
  add_executable(${replay} ${ARG_SOURCES} ${support} ${HARMOREL_FUZZ_DIR}/replay_main.cpp)
  target_include_directories(${replay} PRIVATE ${HARMOREL_FUZZ_DIR} ${ARG_INCLUDES})
  target_link_libraries(${replay} PRIVATE harmorel_platform ${ARG_LIBS})

  set(seeds ${CMAKE_BINARY_DIR}/fuzz-seeds/${name})
  add_custom_command(
    OUTPUT ${seeds}/.made
    COMMAND ${CMAKE_COMMAND} -E rm -rf ${seeds}
    COMMAND ${replay} --make-seeds ${seeds}
    COMMAND ${CMAKE_COMMAND} -E touch ${seeds}/.made
    DEPENDS ${replay}
    COMMENT "Writing the seed inputs of the fuzz target ${name}"
    VERBATIM)
  add_custom_target(fuzz_${name}_seeds ALL DEPENDS ${seeds}/.made)

  add_test(NAME fuzz.${name}
           COMMAND ${replay} ${seeds} ${HARMOREL_FUZZ_DIR}/failed/${name})

  if(HARMOREL_FUZZ)
    add_executable(fuzz_${name} ${ARG_SOURCES} ${support})
    target_include_directories(fuzz_${name} PRIVATE ${HARMOREL_FUZZ_DIR} ${ARG_INCLUDES})
    target_link_libraries(fuzz_${name} PRIVATE harmorel_platform ${ARG_LIBS})
    target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
    add_dependencies(fuzz_${name} fuzz_${name}_seeds)
  endif()
endfunction()
