# Helpers for the project's own targets: one static library per top folder,
# one test executable per library.

set(QV_WARNINGS -Wall -Wextra)
if(QV_WERROR)
  list(APPEND QV_WARNINGS -Werror)
endif()

# Heavy third-party headers, precompiled once per target when QV_PCH is on.
# Off by default: with the unity batches each header is parsed once a batch
# anyway, so leaving them out costs about 2% more compile CPU (measured on
# qvfile without the compiler cache), while each target's precompiled header
# takes 90 to 230 MB, 1.4 GB in the host build and 2.3 GB in the Windows
# build. Every source includes what it uses, so it compiles either way;
# <windows.h> still comes first where a target names it (below).
option(QV_PCH "Precompile the heavy third-party headers for each target" OFF)
set(QV_PCH_HEADERS
  <algorithm> <cstdint> <functional> <map> <memory> <optional> <string> <string_view> <vector>
  <fmt/format.h> <spdlog/spdlog.h>)

# Unity builds: the project's libraries and test programs compile their
# sources in batches, so the headers every file shares are parsed once a batch
# instead of once a file. File-local helpers therefore need names that are
# unique within their library. Sixteen sources a batch take 14% less compile
# CPU than eight on a cold build (the shared headers cost 5 to 9 s a batch);
# a batch's peak memory is then about 2 GB. A developer editing one file
# recompiles its whole batch: -DQV_UNITY_BATCH=4 (or QV_UNITY=OFF) makes
# that quicker at the cost of a slower cold build.
option(QV_UNITY "Compile the project's targets as unity batches" ON)
set(QV_UNITY_BATCH 16 CACHE STRING "Sources per unity batch")

# Writes the file only when its text changes, so a new configure does not
# rebuild every batch.
function(qv_write_if_changed path text)
  if(EXISTS ${path})
    file(READ ${path} old)
    if(old STREQUAL text)
      return()
    endif()
  endif()
  file(WRITE ${path} "${text}")
endfunction()

# The batches are written here rather than by CMake, whose batch files name
# their sources by absolute path: then a clone in another folder (CI's)
# could not reuse the shared compiler cache. These name them from the source
# root, which is on every target's include path.
function(qv_unity_batches target)
  get_target_property(sources ${target} SOURCES)
  get_target_property(sourceDir ${target} SOURCE_DIR)
  set(kept)
  set(batches)
  set(text "")
  set(count 0)
  set(index 0)
  foreach(source IN LISTS sources)
    set(relative "")
    if(source MATCHES "\\.(cpp|cc|cxx)$" AND NOT source MATCHES "^\\$<")
      get_filename_component(absolute ${source} ABSOLUTE BASE_DIR ${sourceDir})
      file(RELATIVE_PATH relative ${CMAKE_SOURCE_DIR} ${absolute})
    endif()
    if(relative STREQUAL "" OR relative MATCHES "^\\.\\.")
      list(APPEND kept ${source})
      continue()
    endif()
    string(APPEND text "#include \"${relative}\"\n")
    math(EXPR count "${count} + 1")
    if(count EQUAL QV_UNITY_BATCH)
      set(batch ${CMAKE_CURRENT_BINARY_DIR}/unity/${target}_${index}.cpp)
      qv_write_if_changed(${batch} "${text}")
      list(APPEND batches ${batch})
      set(text "")
      set(count 0)
      math(EXPR index "${index} + 1")
    endif()
  endforeach()
  if(count GREATER 0)
    set(batch ${CMAKE_CURRENT_BINARY_DIR}/unity/${target}_${index}.cpp)
    qv_write_if_changed(${batch} "${text}")
    list(APPEND batches ${batch})
  endif()
  set_property(TARGET ${target} PROPERTY SOURCES ${kept} ${batches})
endfunction()

function(qv_precompile_headers target)
  if(QV_PCH)
    target_precompile_headers(${target} PRIVATE ${ARGN})
  elseif("<windows.h>" IN_LIST ARGN)
    # <windows.h> names macros after the Win32 functions (DrawText stands for
    # DrawTextA), so it comes first in every source of a target that uses it,
    # as the precompiled header put it: otherwise a unity batch that reads a
    # declaration before it and an override after it names two functions.
    target_compile_options(${target} PRIVATE $<$<COMPILE_LANGUAGE:CXX>:-includewindows.h>)
  endif()
endfunction()

# qv_apply_project_settings(<target> [NO_UNITY]): NO_UNITY compiles each
# source on its own, for sources that need compile definitions of their own.
function(qv_apply_project_settings target)
  cmake_parse_arguments(A "NO_UNITY" "" "" ${ARGN})
  target_compile_options(${target} PRIVATE ${QV_WARNINGS})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
  if(QV_UNITY AND NOT A_NO_UNITY)
    qv_unity_batches(${target})
  endif()
endfunction()

# qv_add_library(<name> SOURCES ... [DEPS ...] [PCH ...])
function(qv_add_library name)
  cmake_parse_arguments(A "" "" "SOURCES;DEPS;PCH" ${ARGN})
  add_library(${name} STATIC ${A_SOURCES})
  target_link_libraries(${name} PUBLIC qv_thirdparty ${A_DEPS})
  qv_apply_project_settings(${name})
  qv_precompile_headers(${name} ${QV_PCH_HEADERS} ${A_PCH})
endfunction()

# qv_add_tests(<name> SOURCES ... DEPS ... [DISPLAY] [OWN_WINE <filter>]
# [SHARDS <n>]): a GoogleTest executable run by CTest as one test (under Wine
# in the Windows build: one start-up per library). DISPLAY: the tests create
# windows and need the run's virtual display; such a program runs alone.
# OWN_WINE: the tests its GoogleTest filter names run as a second CTest test,
# without a display, in a Wine prefix (and so a Wine server) of their own: a
# crash dump keeps the Wine server busy for most of a minute, which stalled
# every test sharing it. SHARDS: the tests run as n CTest tests side by side,
# each with its share (GoogleTest's sharding; the first keeps the name, the
# others are <name>_2 ...), so that one long program does not leave the
# other cores idle at the end of a run.
function(qv_add_tests name)
  cmake_parse_arguments(A "DISPLAY" "OWN_WINE;SHARDS" "SOURCES;DEPS;PCH" ${ARGN})
  add_executable(${name} ${A_SOURCES})
  target_link_libraries(${name} PRIVATE ${A_DEPS} qv_test_support gmock_main)
  if(QV_WINDOWS_BUILD)
    # The session fixture's program is built with every test program.
    add_dependencies(${name} qv_wine_desktop_ready)
  endif()
  qv_apply_project_settings(${name})
  qv_precompile_headers(${name} ${QV_PCH_HEADERS} <gtest/gtest.h> <gmock/gmock.h> ${A_PCH})
  set(filter)
  if(A_OWN_WINE AND QV_WINDOWS_BUILD)
    set(filter "--gtest_filter=-${A_OWN_WINE}")
    add_test(NAME ${name}_own_wine COMMAND ${name} --gtest_color=no "--gtest_filter=${A_OWN_WINE}")
    qv_set_test_environment(${name}_own_wine FALSE "${QV_OWN_WINE_ROOT}")
    # Mostly waiting for the crash dumps: started first, it runs beside the
    # others instead of after them.
    set_tests_properties(${name}_own_wine PROPERTIES COST 1000)
  endif()
  if(NOT A_SHARDS)
    set(A_SHARDS 1)
  endif()
  math(EXPR lastShard "${A_SHARDS} - 1")
  foreach(shard RANGE ${lastShard})
    set(test ${name})
    if(shard GREATER 0)
      math(EXPR part "${shard} + 1")
      set(test ${name}_${part})
    endif()
    add_test(NAME ${test} COMMAND ${name} --gtest_color=no ${filter})
    qv_set_test_environment(${test} "${A_DISPLAY}" "${QV_WINE_ROOT}")
    if(A_SHARDS GREATER 1)
      set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT
        "GTEST_TOTAL_SHARDS=${A_SHARDS}" "GTEST_SHARD_INDEX=${shard}")
    endif()
  endforeach()
endfunction()

# The test-output folder, the source tree, and under Wine the run's prefix and
# display. Paths reach the tests through their environment, never compiled
# in, so every clone compiles the same objects.
function(qv_set_test_environment test display wineRoot)
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "QV_SOURCE_DIR=${CMAKE_SOURCE_DIR}")
  # Pictures that tests draw for people to look at go to the build's
  # test-output folder (a Unix path: under Wine it is reached through Z:).
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-output)
  set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "QV_TEST_OUTPUT=${CMAKE_BINARY_DIR}/test-output")
  if(QV_WINDOWS_BUILD)
    # The shared prefix's Wine session, its desktop finished, before the
    # test starts (the crash-dump tests' prefix has none).
    set(fixtures WinePrefix)
    if(NOT wineRoot STREQUAL QV_OWN_WINE_ROOT)
      list(APPEND fixtures WineSession)
    endif()
    if(display)
      # Window tests run alone: several Wine programs starting at once on one
      # display have made window creation fail.
      list(APPEND fixtures Display)
      set_tests_properties(${test} PROPERTIES RUN_SERIAL TRUE)
    endif()
    set_tests_properties(${test} PROPERTIES FIXTURES_REQUIRED "${fixtures}")
    set_property(TEST ${test} APPEND PROPERTY ENVIRONMENT "QV_WINE_ROOT=${wineRoot}")
  endif()
endfunction()

# qv_add_wine_session(<name> <root> <fixture> [REQUIRES <fixture>...]): the
# Wine session of the run's prefix under <root> as the fixture <fixture>: the
# test <name> starts it and returns once its desktop is finished, which
# stays up until <name>_stop ends the session after the last test that
# requires <fixture> (cmake/wine-session.sh). REQUIRES: fixtures the session
# needs before it starts and until it ends (the display its desktop draws
# on).
function(qv_add_wine_session name root fixture)
  cmake_parse_arguments(A "" "" "REQUIRES" ${ARGN})
  add_test(NAME ${name} COMMAND ${CMAKE_SOURCE_DIR}/cmake/wine-session.sh start ${root}
    $<TARGET_FILE:qv_wine_desktop_ready>)
  add_test(NAME ${name}_stop COMMAND ${CMAKE_SOURCE_DIR}/cmake/wine-session.sh stop ${root})
  set_tests_properties(${name} PROPERTIES FIXTURES_SETUP ${fixture} FIXTURES_REQUIRED "WinePrefix;${A_REQUIRES}")
  set_tests_properties(${name}_stop PROPERTIES FIXTURES_CLEANUP ${fixture})
  if(A_REQUIRES)
    set_tests_properties(${name}_stop PROPERTIES FIXTURES_REQUIRED "${A_REQUIRES}")
  endif()
endfunction()
