# The Windows platform layers, cross-compiled with MinGW-w64 during the build
# and tested under Wine by CTest. Skipped, with a message, when either is missing.
option(NOLT_WINDOWS_TESTS "Cross-compile the Windows layers and run their tests under Wine" ON)
if(NOT NOLT_WINDOWS_TESTS)
  return()
endif()
find_program(NOLT_MINGW_CXX x86_64-w64-mingw32-g++-posix)
find_program(NOLT_WINE wine)
if(NOT NOLT_MINGW_CXX OR NOT EXISTS /usr/src/googletest/googletest/src/gtest-all.cc)
  message(STATUS "Windows tests: skipped (no MinGW-w64 posix compiler or GoogleTest sources)")
  return()
endif()

include(ExternalProject)
get_target_property(nolt_json_include nlohmann_json::nlohmann_json INTERFACE_INCLUDE_DIRECTORIES)
set(nolt_qt_include ${Qt5Core_INCLUDE_DIRS} ${Qt5Gui_INCLUDE_DIRS} ${Qt5Widgets_INCLUDE_DIRS})
list(REMOVE_DUPLICATES nolt_qt_include)
string(REPLACE ";" "|" nolt_qt_include "${nolt_qt_include}")
set(nolt_windows_dir ${CMAKE_BINARY_DIR}/windows)
ExternalProject_Add(nolt_windows
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/tests/windows
  LIST_SEPARATOR |
  BINARY_DIR ${nolt_windows_dir}
  PREFIX ${nolt_windows_dir}/ep
  CMAKE_ARGS
    -DCMAKE_TOOLCHAIN_FILE=${CMAKE_SOURCE_DIR}/cmake/toolchain-mingw-w64-x86_64.cmake
    -DCMAKE_BUILD_TYPE=Release
    -DCMAKE_CXX_COMPILER_LAUNCHER=${CMAKE_CXX_COMPILER_LAUNCHER}
    -DNOLT_JSON_INCLUDE_DIR=${nolt_json_include}
    -DNOLT_QT_INCLUDE_DIRS=${nolt_qt_include}
  BUILD_ALWAYS ON
  INSTALL_COMMAND ""
  BUILD_BYPRODUCTS ${nolt_windows_dir}/nolt_windows_tests.exe)

if(NOT NOLT_WINE)
  message(STATUS "Windows tests: built, not run (no wine)")
  return()
endif()
message(STATUS "Windows tests: built with ${NOLT_MINGW_CXX}, run under ${NOLT_WINE}")

# Wine headless, in a prefix of its own inside the build folder, without the
# Mono and Gecko installers. The prefix is made during the build, so that the
# test itself only runs the program.
set(NOLT_WINE_ENV env -u DISPLAY -u WAYLAND_DISPLAY WINEPREFIX=${nolt_windows_dir}/wineprefix
  WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml=)
add_custom_command(OUTPUT ${nolt_windows_dir}/wineprefix.stamp
  COMMAND ${NOLT_WINE_ENV} ${NOLT_WINE} ${nolt_windows_dir}/nolt_windows_tests.exe --gtest_list_tests > /dev/null
  COMMAND ${CMAKE_COMMAND} -E touch ${nolt_windows_dir}/wineprefix.stamp
  DEPENDS nolt_windows
  COMMENT "Preparing the Wine prefix for the Windows tests"
  VERBATIM)
add_custom_target(nolt_windows_prefix ALL DEPENDS ${nolt_windows_dir}/wineprefix.stamp)

if(NOLT_TESTS)
  add_test(NAME windows_under_wine
    COMMAND ${NOLT_WINE_ENV} ${NOLT_WINE} ${nolt_windows_dir}/nolt_windows_tests.exe --gtest_brief=1)
endif()
