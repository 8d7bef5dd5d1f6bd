# Runs PROGRAM (forgotten_leaks) and passes only when LeakSanitizer failed it and named
# each of its forgotten allocations by the function that made it: a program that fails
# for another reason (a crash, a missing library) does not pass.
#   cmake -DPROGRAM=<path> -P expect_leaks.cmake
set(forgotten ForgetCairoSurface ForgetVorbisInfo)

# The libraries have no frame pointers, so the quick unwinding the build uses ends a stack
# inside them; unwound in full, each stack reaches the function that forgot the memory.
# A full stack holds the short one's frames and more, so a suppression that let the short
# one through lets the full one through as well only when nothing deeper matches it:
# this check is the stricter.
execute_process(COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=fast_unwind_on_malloc=0 ${PROGRAM}
                RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
message("${output}")
if(status EQUAL 0)
  message(FATAL_ERROR "the program ended without a finding: its leaks were not reported")
endif()
if(NOT output MATCHES "ERROR: LeakSanitizer: detected memory leaks")
  message(FATAL_ERROR "the program failed (${status}), but not with LeakSanitizer's report")
endif()
# Each report of a leak is a block of frames that ends at an empty line.
string(REGEX MATCHALL "(Direct|Indirect) leak of [^\n]*\n(    #[^\n]*\n)+" leaks "${output}")
foreach(function IN LISTS forgotten)
  set(named FALSE)
  foreach(leak IN LISTS leaks)
    if(leak MATCHES "^Direct leak" AND leak MATCHES " in [^\n]*${function}")
      set(named TRUE)
    endif()
  endforeach()
  if(NOT named)
    message(FATAL_ERROR "no direct leak reported through ${function}")
  endif()
endforeach()
