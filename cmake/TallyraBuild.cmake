# Shared build settings: warnings as errors for our code, sanitizers, and the test helper.

add_library(tly_options INTERFACE)
target_compile_options(tly_options INTERFACE -Wall -Wextra -Werror)
# GCC 12 reports std::string's own copies as overlapping at -O3 (GCC bug 105651): not our code.
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
  target_compile_options(tly_options INTERFACE -Wno-restrict)
endif()

if(TLY_SANITIZE AND TLY_TSAN)
  message(FATAL_ERROR "TLY_SANITIZE and TLY_TSAN cannot be combined")
endif()
# A fuzz build always runs under both, so that a fuzzer stops at the first fault.
if(TLY_SANITIZE OR TLY_FUZZ)
  add_compile_options(-fsanitize=address,undefined -fno-sanitize-recover=undefined -fno-omit-frame-pointer)
  add_link_options(-fsanitize=address,undefined)
endif()
if(TLY_TSAN)
  add_compile_options(-fsanitize=thread -fno-omit-frame-pointer)
  add_link_options(-fsanitize=thread)
endif()

# tly_library(<target> SOURCES ... [PUBLIC_DEPS ...] [PRIVATE_DEPS ...])
# One library per source folder; the folder itself is the include root of its headers.
function(tly_library target)
  cmake_parse_arguments(ARG "" "" "SOURCES;PUBLIC_DEPS;PRIVATE_DEPS" ${ARGN})
  add_library(${target} STATIC ${ARG_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
  target_link_libraries(${target} PUBLIC ${ARG_PUBLIC_DEPS} PRIVATE tly_options ${ARG_PRIVATE_DEPS})
endfunction()

find_package(GTest REQUIRED)
include(GoogleTest)


# tly_test(<target> SOURCES ... DEPS ... [THREADS]): a GoogleTest program whose cases CTest lists one
# by one. Its main (tests/support/test_main.cpp) sets TZ=Europe/Budapest, QT_QPA_PLATFORM=offscreen,
# and TLY_SOURCE_DIR unless the environment already names it. THREADS marks a program of threading
# tests: its cases carry the label "threads", and the target joins tly_thread_tests, which
# scripts/test builds and runs under ThreadSanitizer.
if(TLY_BUILD_TESTS)
  add_custom_target(tly_thread_tests)
endif()
function(tly_test target)
  cmake_parse_arguments(ARG "THREADS" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE tly_options ${ARG_DEPS} tly_test_main)
  if(ARG_THREADS)
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST PROPERTIES LABELS threads)
    add_dependencies(tly_thread_tests ${target})
  else()
    gtest_discover_tests(${target} DISCOVERY_MODE PRE_TEST)
  endif()
endfunction()
