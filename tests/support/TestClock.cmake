# The clocks the library reads in every test and fuzz program are the program's own
# (TestClock.h): the hooks of LibraryClockHooks.cpp hand them to the library's code. Included
# by the test suite and by the fuzz targets, which the fuzzing build adds without the suite.
include_guard(GLOBAL)
add_library(tenvik_test_clock OBJECT ${CMAKE_CURRENT_LIST_DIR}/LibraryClockHooks.cpp)
target_include_directories(tenvik_test_clock PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(tenvik_test_clock PRIVATE tenvik_warnings)
if(WIN32)
  # The same import-table hooks serve the allocation counters of WindowsAllocationHooks.cpp.
  target_sources(tenvik_test_clock PRIVATE ${CMAKE_CURRENT_LIST_DIR}/WindowsImports.cpp)
  target_compile_definitions(tenvik_test_clock PUBLIC
                             TENVIK_SDK_DLL_NAME="$<TARGET_FILE_NAME:tenvik_sdk>")
else()
  target_link_libraries(tenvik_test_clock PUBLIC ${CMAKE_DL_LIBS})
endif()
