# Helpers shared by the folders' CMakeLists.

# harmorel_part_wanted(<name> <out-var>): whether HARMOREL_ONLY lets this part build.
function(harmorel_part_wanted name out)
  if(NOT HARMOREL_ONLY OR name IN_LIST HARMOREL_ONLY)
    set(${out} TRUE PARENT_SCOPE)
  else()
    set(${out} FALSE PARENT_SCOPE)
  endif()
endfunction()

# harmorel_add_parts(): adds every sub-folder with a CMakeLists.txt that is wanted, or
# that holds a wanted folder further down (tests/platform/ for HARMOREL_ONLY=dos).
macro(harmorel_add_parts)
  file(GLOB _parts LIST_DIRECTORIES true RELATIVE ${CMAKE_CURRENT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/*)
  foreach(_part ${_parts})
    harmorel_part_wanted(${_part} _wanted)
    if(NOT _wanted AND HARMOREL_ONLY)
      file(GLOB_RECURSE _below LIST_DIRECTORIES true ${CMAKE_CURRENT_SOURCE_DIR}/${_part}/*)
      foreach(_folder ${_below})
        get_filename_component(_name ${_folder} NAME)
        if(IS_DIRECTORY ${_folder} AND _name IN_LIST HARMOREL_ONLY)
          set(_wanted TRUE)
        endif()
      endforeach()
    endif()
    if(_wanted AND EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_part}/CMakeLists.txt)
      add_subdirectory(${_part})
    endif()
  endforeach()
endmacro()

# harmorel_class_library(<name> [PLATFORM] SOURCES ...): a MUI class library built as
# PROGDIR:mui/<name>.mcc, a shared object that MUI opens by file name. PLATFORM marks
# one of the platform's own outside classes, which links nothing of the system's code.
function(harmorel_class_library name)
  cmake_parse_arguments(ARG "PLATFORM" "OUTPUT_DIR" "SOURCES;LIBS" ${ARGN})
  if(NOT ARG_OUTPUT_DIR)
    set(ARG_OUTPUT_DIR ${HARMOREL_MUI_DIR})
  endif()
  add_library(${name}_mcc MODULE ${ARG_SOURCES})
  target_link_libraries(${name}_mcc PRIVATE harmorel_platform harmorel_classlib ${ARG_LIBS})
  if(NOT ARG_PLATFORM)
    target_link_libraries(${name}_mcc PRIVATE harmorel_common)
  endif()
  target_compile_definitions(${name}_mcc PRIVATE HARMOREL_CLASSLIB_FILE="${name}.mcc")
  set_target_properties(${name}_mcc PROPERTIES
    PREFIX "" OUTPUT_NAME ${name} SUFFIX ".mcc"
    LIBRARY_OUTPUT_DIRECTORY ${ARG_OUTPUT_DIR}
    CXX_VISIBILITY_PRESET hidden
    BUILD_RPATH "$ORIGIN/.."
    INSTALL_RPATH "$ORIGIN/..")
endfunction()

# The suites whose code runs on several threads. The ThreadSanitizer build builds
# `harmorel_threaded_tests` and runs the tests labelled "threaded": a new threaded suite
# adds its name here.
set(HARMOREL_THREADED_SUITES exec_test muimaster_test audio_test player_test reggae_test timer_test camd_test
    midi_test sound_test fxforge_test drum_test)
add_custom_target(harmorel_threaded_tests)
# The suites that play sound in real time (or drive what does) and wait on what the
# device rendered: labelled "realtime", so that their run again and again under load
# is one command (README, "Tests").
set(HARMOREL_REALTIME_SUITES player_test hiddenplayers_test sound_test fxforge_test drum_test
    pi_test midi_test audio_test studio_test reggae_test)

# harmorel_test(<name> SOURCES ... LIBS ... ENV ...): one GoogleTest executable.
function(harmorel_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS;ENV" ${ARGN})
  set(properties TIMEOUT 300)
  if(name IN_LIST HARMOREL_THREADED_SUITES)
    list(APPEND properties LABELS threaded)
    add_dependencies(harmorel_threaded_tests ${name})
  endif()
  if(name IN_LIST HARMOREL_REALTIME_SUITES)
    # The folder's label, added to every test of it: a second label given with the
    # discovered tests' properties would not reach them as a list.
    set_property(DIRECTORY APPEND PROPERTY LABELS realtime)
  endif()
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE harmorel_platform harmorel_muitest harmorel_test_support ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main)
  # GoogleTest precompiled once (tests/CMakeLists.txt), compiled as it was.
  target_compile_options(${name} PRIVATE ${HARMOREL_GTEST_PCH_OPTIONS})
  target_precompile_headers(${name} REUSE_FROM harmorel_gtest_pch)
  # The environment comes through env(1) in front of the test: a list given to the
  # discovered tests' ENVIRONMENT property would be split into separate arguments.
  # A test's own ENV entries come last, so they win over the defaults.
  set_target_properties(${name} PROPERTIES CROSSCOMPILING_EMULATOR
    "/usr/bin/env;QT_QPA_PLATFORM=offscreen;HARMOREL_AUDIO=null;HARMOREL_DEBUG=stderr;HARMOREL_DRAWER=${HARMOREL_DRAWER};${ARG_ENV}")
  gtest_discover_tests(${name}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()

# harmorel_collect_targets(<dir> <out-var>): every target defined in a folder and below.
function(harmorel_collect_targets dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(sub ${subdirs})
    harmorel_collect_targets(${sub} more)
    list(APPEND targets ${more})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# harmorel_drawer_target(<name>): a target that builds what the studio needs to run
# from its drawer (the program and every library built into the drawer, the class
# libraries of PROGDIR:mui/ among them, and the files the build-time tools write) and
# nothing of the tests.
function(harmorel_drawer_target name)
  harmorel_collect_targets(${CMAKE_SOURCE_DIR} targets)
  set(wanted)
  foreach(target ${targets})
    get_target_property(type ${target} TYPE)
    if(type MATCHES "^(MODULE_LIBRARY|SHARED_LIBRARY|EXECUTABLE)$")
      get_target_property(library ${target} LIBRARY_OUTPUT_DIRECTORY)
      get_target_property(runtime ${target} RUNTIME_OUTPUT_DIRECTORY)
      foreach(where "${library}" "${runtime}")
        string(FIND "${where}/" "${HARMOREL_DRAWER}/" at)
        if(at EQUAL 0)
          list(APPEND wanted ${target})
        endif()
      endforeach()
    endif()
  endforeach()
  list(REMOVE_DUPLICATES wanted)
  foreach(target Harmorel harmorel_assets)
    if(TARGET ${target})
      list(APPEND wanted ${target})
    endif()
  endforeach()
  add_custom_target(${name})
  if(wanted)
    add_dependencies(${name} ${wanted})
  endif()
endfunction()
