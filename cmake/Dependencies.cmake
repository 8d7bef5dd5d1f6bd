# The outside packages, each found once here (included from the top CMakeLists.txt) as
# an imported target that every folder links by name:
#   Threads::Threads, Qt6::Core, Qt6::Gui, Qt6::Widgets
#   PkgConfig::<name>   the pkg-config modules below (PkgConfig::mpg123 is libmpg123,
#                       PkgConfig::vorbisenc brings libvorbis and libogg with it)
#   Lame::mp3lame       LAME, which has no pkg-config file on Debian
#   GTest::gtest, GTest::gmock, GTest::gtest_main, benchmark::benchmark,
#   benchmark::benchmark_main   with HARMOREL_TESTS
# A folder's CMakeLists.txt finds nothing itself; a new outside package is added here.
find_package(PkgConfig REQUIRED)
find_package(Threads REQUIRED)
find_package(Qt6 REQUIRED COMPONENTS Core Gui Widgets)

# harmorel_pkg_config(<name> <module>...): the modules as the imported target PkgConfig::<name>.
function(harmorel_pkg_config name)
  pkg_check_modules(${name} REQUIRED IMPORTED_TARGET ${ARGN})
endfunction()

harmorel_pkg_config(alsa alsa)
harmorel_pkg_config(cairo cairo)
harmorel_pkg_config(mpg123 libmpg123)
harmorel_pkg_config(samplerate samplerate)
harmorel_pkg_config(sdl2 sdl2)
harmorel_pkg_config(sndfile sndfile)
harmorel_pkg_config(sox sox)
harmorel_pkg_config(vorbisenc vorbisenc vorbis ogg)
harmorel_pkg_config(vorbisfile vorbisfile)
harmorel_pkg_config(xcb xcb)

find_library(HARMOREL_MP3LAME mp3lame REQUIRED)
find_path(HARMOREL_MP3LAME_INCLUDE lame/lame.h REQUIRED)
add_library(Lame::mp3lame UNKNOWN IMPORTED)
set_target_properties(Lame::mp3lame PROPERTIES
  IMPORTED_LOCATION ${HARMOREL_MP3LAME}
  INTERFACE_INCLUDE_DIRECTORIES ${HARMOREL_MP3LAME_INCLUDE})

if(HARMOREL_TESTS)
  find_package(GTest REQUIRED)
  find_package(benchmark REQUIRED)
endif()
