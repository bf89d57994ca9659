# Installs the Windows build into a scratch prefix, then builds the host of tests/sdk/msvc_host
# for Microsoft's ABI with clang-cl and lld-link (the compiler and linker Microsoft's cl and
# link stand in for) against the installed header and MSVC import library tenvik_sdk.lib, and
# runs it beside the installed DLL. The host has no C runtime: kernel32's import library is
# made from the few functions it calls. The installed module definition, from which a host
# makes its own import library with Microsoft's lib, must name the installed DLL and exactly
# the exports of the list.
#
# Arguments: BUILD_DIR, SOURCE_DIR (the host), WORK_DIR, EXPECTED (the export list), CLANG_CL,
# LLD_LINK, DLLTOOL (llvm-dlltool), EMULATOR (which runs the host).
set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
file(MAKE_DIRECTORY ${WORK_DIR})

foreach(tool CLANG_CL LLD_LINK DLLTOOL)
  if(NOT ${tool})
    message(FATAL_ERROR "clang-cl, lld-link and llvm-dlltool build the MSVC-ABI host "
                        "(Debian: clang-tools-14 lld llvm); ${tool} was not found")
  endif()
endforeach()

function(run what)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY ${WORK_DIR} RESULT_VARIABLE status
                  OUTPUT_VARIABLE output ERROR_VARIABLE output)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "${what} failed:\n${output}")
  endif()
  set(output "${output}" PARENT_SCOPE)
endfunction()

run("install" ${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix})
file(GLOB dll ${prefix}/bin/*.dll)
list(LENGTH dll dll_count)
if(NOT dll_count EQUAL 1)
  message(FATAL_ERROR "expected one installed DLL, found: ${dll}")
endif()
get_filename_component(dll_name ${dll} NAME)
foreach(file tenvik_sdk.lib tenvik_sdk.def)
  if(NOT EXISTS ${prefix}/lib/${file})
    message(FATAL_ERROR "the install has no lib/${file}")
  endif()
endforeach()

# ---- the module definition ------------------------------------------------------------------
file(STRINGS ${prefix}/lib/tenvik_sdk.def lines)
list(POP_FRONT lines library)
if(NOT library STREQUAL "LIBRARY ${dll_name}")
  message(FATAL_ERROR "tenvik_sdk.def begins '${library}', not 'LIBRARY ${dll_name}'")
endif()
list(POP_FRONT lines exports)
if(NOT exports STREQUAL "EXPORTS")
  message(FATAL_ERROR "tenvik_sdk.def: 'EXPORTS' expected, found '${exports}'")
endif()
list(TRANSFORM lines STRIP)
file(STRINGS ${EXPECTED} expected)
list(SORT lines)
list(SORT expected)
if(NOT lines STREQUAL expected)
  message(FATAL_ERROR "tenvik_sdk.def lists other names than the export list\n"
                      " listed:   ${lines}\n expected: ${expected}")
endif()

# ---- the host -------------------------------------------------------------------------------
# clang-cl reads an argument that begins with "/" as an option: file names follow "--".
run("kernel32.lib" ${DLLTOOL} -m i386:x86-64 -d ${SOURCE_DIR}/kernel32.def -l kernel32.lib)
run("host compile" ${CLANG_CL} --target=x86_64-pc-windows-msvc /nologo /c /W4 /WX /GS- /Zl
    /I ${prefix}/include /Fohost.obj -- ${SOURCE_DIR}/host.c)
# /nodefaultlib: nothing of Microsoft's C runtime; names that do not resolve undecorated
# (an import library made for 32-bit names, say) fail the link.
run("host link" ${LLD_LINK} /nologo /wx /machine:x64 /subsystem:console /entry:host_main
    /nodefaultlib /out:host.exe host.obj ${prefix}/lib/tenvik_sdk.lib kernel32.lib)
file(COPY ${dll} DESTINATION ${WORK_DIR})
run("host run" ${EMULATOR} ${WORK_DIR}/host.exe)
string(FIND "${output}" "msvc host: battery, send and ready callbacks as expected" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the host did not report its checks:\n${output}")
endif()
message(STATUS "${output}")
