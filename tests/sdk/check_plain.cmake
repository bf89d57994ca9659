# Configures the library as a top-level project the way a user without the test frameworks
# does (GoogleTest and Google Benchmark made unfindable): the configure succeeds and says
# that the tests and the benchmarks are off and why. Asking for the tests outright must fail
# instead, so that CI, which asks, never loses them silently. The library's sources build
# without the frameworks in the library_alone test.
#
# Arguments: SOURCE_DIR (the library), WORK_DIR, C_COMPILER, CXX_COMPILER.
file(REMOVE_RECURSE ${WORK_DIR})
set(unfindable -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DCMAKE_DISABLE_FIND_PACKAGE_benchmark=ON)

function(configure dir out_status out_output)
  execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${WORK_DIR}/${dir} -G Ninja
                          -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_CXX_COMPILER=${CXX_COMPILER}
                          ${unfindable} ${ARGN}
                  RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE output)
  set(${out_status} ${status} PARENT_SCOPE)
  set(${out_output} "${output}" PARENT_SCOPE)
endfunction()

configure(plain status output)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "a configure without the test frameworks failed:\n${output}")
endif()
foreach(line
    "tenvik_sdk: tests off: GoogleTest with GoogleMock not found (Debian: libgtest-dev libgmock-dev)"
    "tenvik_sdk: benchmarks off: Google Benchmark not found (Debian: libbenchmark-dev)")
  string(FIND "${output}" "${line}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "the configure output does not say \"${line}\":\n${output}")
  endif()
endforeach()

foreach(option TENVIK_BUILD_TESTS TENVIK_BUILD_BENCH)
  configure(${option} status output -D${option}=ON)
  if(status EQUAL 0)
    message(FATAL_ERROR "-D${option}=ON without its framework configured:\n${output}")
  endif()
endforeach()
message(STATUS "without the frameworks: tests and benchmarks off, said why; ON fails")
