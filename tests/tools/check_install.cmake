# Installs the build into PREFIX, checks the drawer, the desktop entry and the icon, and
# removes PREFIX again.
cmake_minimum_required(VERSION 3.25)
file(REMOVE_RECURSE ${PREFIX})
execute_process(COMMAND ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${PREFIX}
                RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE errors)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "install failed: ${errors}")
endif()

set(drawer ${PREFIX}/${LIBDIR}/harmorel)
set(failures "")
foreach(file
    "${drawer}/toolbar/Harmorel.png" "${drawer}/toolbar/media-record.png"
    "${drawer}/Sounds/Default/Fx 03.wav" "${drawer}/Sounds/Default/Kupfer 1.wav"
    "${PREFIX}/${DATADIR}/icons/hicolor/128x128/apps/harmorel.png"
    "${PREFIX}/${DATADIR}/applications/harmorel.desktop")
  if(NOT EXISTS "${file}")
    string(APPEND failures "missing: ${file}\n")
  endif()
endforeach()

if(EXISTS "${PREFIX}/${DATADIR}/applications/harmorel.desktop")
  file(STRINGS "${PREFIX}/${DATADIR}/applications/harmorel.desktop" entry)
  foreach(line "Path=${drawer}" "Exec=\"${drawer}/Harmorel\"" "Icon=harmorel")
    if(NOT line IN_LIST entry)
      string(APPEND failures "desktop entry lacks ${line}\n")
    endif()
  endforeach()
endif()

file(REMOVE_RECURSE ${PREFIX})
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
