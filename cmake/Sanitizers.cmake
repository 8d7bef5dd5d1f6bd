# Checked builds. HARMOREL_SANITIZE names the sanitizers every file is built with:
#   address;undefined   AddressSanitizer (with LeakSanitizer) and UndefinedBehaviorSanitizer
#   thread              ThreadSanitizer
# Every program of such a build carries its sanitizer settings and the suppressions of
# tests/sanitizers/ in itself, so it runs the same from CTest, from the build (the
# tools that draw and synthesize the drawer's files) and by hand.
set(HARMOREL_SANITIZE "" CACHE STRING "Sanitizers to build with: address;undefined, or thread")

set(HARMOREL_SANITIZER_DIR ${PROJECT_SOURCE_DIR}/tests/sanitizers)

if(HARMOREL_SANITIZE)
  set(_known address undefined thread)
  foreach(_sanitizer IN LISTS HARMOREL_SANITIZE)
    if(NOT _sanitizer IN_LIST _known)
      message(FATAL_ERROR "HARMOREL_SANITIZE: unknown sanitizer '${_sanitizer}' (address, undefined, thread)")
    endif()
  endforeach()
  if("thread" IN_LIST HARMOREL_SANITIZE AND "address" IN_LIST HARMOREL_SANITIZE)
    message(FATAL_ERROR "HARMOREL_SANITIZE: thread and address cannot be combined")
  endif()

  list(JOIN HARMOREL_SANITIZE "," _flags)
  add_compile_options(-fsanitize=${_flags} -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${_flags})
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # GCC's flow analysis sees the sanitizers' checks as paths where values stay unset
    # (in the standard library's own headers).
    add_compile_options(-Wno-maybe-uninitialized)
  endif()
  if("undefined" IN_LIST HARMOREL_SANITIZE)
    # A finding ends the program, so a test cannot pass over it.
    add_compile_options(-fno-sanitize-recover=all)
  endif()

  # The suppressions, compiled into each program (see sanitizer_defaults.cpp.in).
  file(READ ${HARMOREL_SANITIZER_DIR}/lsan.supp HARMOREL_LSAN_SUPPRESSIONS)
  file(READ ${HARMOREL_SANITIZER_DIR}/tsan.supp HARMOREL_TSAN_SUPPRESSIONS)
  set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
               ${HARMOREL_SANITIZER_DIR}/lsan.supp ${HARMOREL_SANITIZER_DIR}/tsan.supp)
  set(HARMOREL_SANITIZER_DEFAULTS ${CMAKE_BINARY_DIR}/sanitizer_defaults.cpp)
  configure_file(${HARMOREL_SANITIZER_DIR}/sanitizer_defaults.cpp.in ${HARMOREL_SANITIZER_DEFAULTS}
                 @ONLY)
endif()

# _harmorel_targets_below(<dir> <out-var>): every target defined in <dir> and below.
function(_harmorel_targets_below dir out)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    _harmorel_targets_below(${subdir} below)
    list(APPEND targets ${below})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# harmorel_finish_checked_build(): called once every folder is added. Gives each
# program of a checked build its sanitizer settings, and leaves the benchmarks out of a
# checked build's default target (they measure speed, which a checked build does not
# show).
function(harmorel_finish_checked_build)
  if(NOT HARMOREL_SANITIZE)
    return()
  endif()
  _harmorel_targets_below(${PROJECT_SOURCE_DIR} targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(type STREQUAL "EXECUTABLE")
      target_sources(${target} PRIVATE ${HARMOREL_SANITIZER_DEFAULTS})
      if(target MATCHES "^bench_")
        set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
      endif()
    endif()
  endforeach()
endfunction()
