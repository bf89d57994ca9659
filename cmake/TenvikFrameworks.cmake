# Decides whether the tests and the benchmarks are built. They need GoogleTest (with GoogleMock)
# and Google Benchmark, which the library itself does not, so a plain build of the library must
# not depend on them:
#   AUTO  (the default of a top-level build) builds them when their framework is found, and
#         says in the configure output when it is not;
#   ON    requires the framework: configuring fails without it (CI asks for ON);
#   OFF   builds neither, and does not look for the framework.
# A project that adds the library as a subproject gets OFF by default. After this file,
# TENVIK_BUILD_TESTS and TENVIK_BUILD_BENCH are plain ON or OFF for the rest of the build; the
# cache keeps what was asked for, so that AUTO looks again at every configure.

# One line of the configure output for a part that is not built, with the reason.
function(tenvik_report_off what reason)
  message(STATUS "tenvik_sdk: ${what} off: ${reason}")
endfunction()

# Sets the variable <option> in the caller's scope to ON or OFF. <found> is the result of the
# framework's look-up (evaluated only for AUTO), <missing> says what is missing and where it
# comes from.
macro(tenvik_resolve_framework_option option what found missing)
  string(TOUPPER "${${option}}" tenvik_requested)
  if(tenvik_requested STREQUAL "AUTO")
    if(${found})
      set(${option} ON)
    else()
      set(${option} OFF)
      tenvik_report_off("${what}" "${missing}; -D${option}=ON requires it")
    endif()
  elseif(${option})
    set(${option} ON)
  else()
    set(${option} OFF)
    if(PROJECT_IS_TOP_LEVEL)
      tenvik_report_off("${what}" "${option} is ${${option}}")
    else()
      tenvik_report_off("${what}" "the library is built as a subproject")
    endif()
  endif()
endmacro()

set(tenvik_tests_default OFF)
set(tenvik_bench_default OFF)
if(PROJECT_IS_TOP_LEVEL)
  set(tenvik_tests_default AUTO)
  # The benchmarks measure native builds only.
  if(NOT CMAKE_CROSSCOMPILING)
    set(tenvik_bench_default AUTO)
  endif()
endif()
set(TENVIK_BUILD_TESTS ${tenvik_tests_default} CACHE STRING
    "Build the unit and interface tests: AUTO (when GoogleTest is found), ON or OFF")
set(TENVIK_BUILD_BENCH ${tenvik_bench_default} CACHE STRING
    "Build the Google Benchmark programs: AUTO (when Google Benchmark is found), ON or OFF")
set_property(CACHE TENVIK_BUILD_TESTS PROPERTY STRINGS AUTO ON OFF)
set_property(CACHE TENVIK_BUILD_BENCH PROPERTY STRINGS AUTO ON OFF)

# GoogleTest comes either installed, as a CMake package, or as sources built with the tests.
# A cross build finds no GoogleTest package for its target: it builds GoogleTest from its
# sources (Debian's libgtest-dev installs them in /usr/src/googletest) with the same toolchain.
string(TOUPPER "${TENVIK_BUILD_TESTS}" tenvik_tests_requested)
string(TOUPPER "${TENVIK_BUILD_BENCH}" tenvik_bench_requested)

set(tenvik_gtest_found OFF)
if(TENVIK_BUILD_TESTS)
  set(tenvik_gtest_sources "")
  if(CMAKE_CROSSCOMPILING AND EXISTS /usr/src/googletest/CMakeLists.txt)
    set(tenvik_gtest_sources /usr/src/googletest)
  endif()
  set(TENVIK_GTEST_SOURCE_DIR "${tenvik_gtest_sources}" CACHE PATH
      "GoogleTest sources to build with the tests instead of an installed GoogleTest")
  if(tenvik_tests_requested STREQUAL "AUTO")
    if(EXISTS "${TENVIK_GTEST_SOURCE_DIR}/CMakeLists.txt")
      set(tenvik_gtest_found ON)
    else()
      find_package(GTest QUIET)
      if(GTest_FOUND AND TARGET GTest::gmock)
        set(tenvik_gtest_found ON)
      endif()
    endif()
  endif()
endif()
set(tenvik_gtest_missing "GoogleTest with GoogleMock not found (Debian: libgtest-dev libgmock-dev)")
if(CMAKE_CROSSCOMPILING)
  set(tenvik_gtest_missing
      "no GoogleTest sources for the target (Debian: libgtest-dev; or TENVIK_GTEST_SOURCE_DIR)")
endif()
tenvik_resolve_framework_option(TENVIK_BUILD_TESTS tests tenvik_gtest_found
                                "${tenvik_gtest_missing}")

set(tenvik_benchmark_found OFF)
if(tenvik_bench_requested STREQUAL "AUTO")
  find_package(benchmark QUIET)
  if(benchmark_FOUND)
    set(tenvik_benchmark_found ON)
  endif()
endif()
tenvik_resolve_framework_option(TENVIK_BUILD_BENCH benchmarks tenvik_benchmark_found
                                "Google Benchmark not found (Debian: libbenchmark-dev)")
