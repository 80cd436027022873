# Third-party libraries: Debian's header-only packages, fmt/spdlog/toml++
# compiled once into small libraries, GoogleTest from its Debian sources.

set(QV_THIRD_PARTY_HEADERS boost spdlog fmt CLI toml++ nlohmann gsl)

if(CMAKE_CROSSCOMPILING)
  # Never put /usr/include on the MinGW command line: it would pull in glibc
  # headers. Stage just the header-only libraries through symlinks.
  set(QV_STAGED_INCLUDE ${CMAKE_BINARY_DIR}/staged-include)
  file(MAKE_DIRECTORY ${QV_STAGED_INCLUDE})
  foreach(lib IN LISTS QV_THIRD_PARTY_HEADERS)
    if(NOT EXISTS /usr/include/${lib})
      message(FATAL_ERROR "/usr/include/${lib} is missing: run scripts/setup.sh")
    endif()
    file(CREATE_LINK /usr/include/${lib} ${QV_STAGED_INCLUDE}/${lib} SYMBOLIC)
  endforeach()
  set(QV_THIRD_PARTY_INCLUDE ${QV_STAGED_INCLUDE})
else()
  set(QV_THIRD_PARTY_INCLUDE "")
endif()

add_library(qv_thirdparty_headers INTERFACE)
if(QV_THIRD_PARTY_INCLUDE)
  target_include_directories(qv_thirdparty_headers SYSTEM INTERFACE ${QV_THIRD_PARTY_INCLUDE})
endif()
target_compile_definitions(qv_thirdparty_headers INTERFACE
  SPDLOG_COMPILED_LIB SPDLOG_FMT_EXTERNAL
  TOML_HEADER_ONLY=0 TOML_EXCEPTIONS=1
  BOOST_ALL_NO_LIB)
if(WIN32)
  target_compile_definitions(qv_thirdparty_headers INTERFACE
    WIN32_LEAN_AND_MEAN NOMINMAX _WIN32_WINNT=0x0A00)
endif()

# fmt, spdlog and toml++ compiled once instead of header-only everywhere.
add_library(qv_thirdparty STATIC
  ${CMAKE_SOURCE_DIR}/external/fmt_lib.cpp
  ${CMAKE_SOURCE_DIR}/external/spdlog_lib.cpp
  ${CMAKE_SOURCE_DIR}/external/toml_lib.cpp)
target_link_libraries(qv_thirdparty PUBLIC qv_thirdparty_headers)
if(NOT CMAKE_CROSSCOMPILING)
  find_package(Threads REQUIRED)
  target_link_libraries(qv_thirdparty PUBLIC Threads::Threads)
endif()

# GoogleTest, built by our compiler from the Debian sources.
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
