# quarvel_soname(OUT NAME LIBRARIES...): the name the dynamic loader knows the
# shared library NAME by (its SONAME), read from the first of LIBRARIES whose
# file name starts with lib<NAME>. The code opens that name at run time, so
# it is the one of the library the build found and cannot drift from it.
# Also kept as QUARVEL_SONAME_<NAME> for the tests.
function(quarvel_soname out name)
  set(file "")
  foreach(candidate IN LISTS ARGN)
    get_filename_component(base "${candidate}" NAME)
    if(base MATCHES "^lib${name}[.-]" AND EXISTS "${candidate}")
      set(file "${candidate}")
      break()
    endif()
  endforeach()
  if(file STREQUAL "")
    message(FATAL_ERROR "no shared library file for ${name} among: ${ARGN}")
  endif()
  find_program(QUARVEL_OBJDUMP NAMES objdump ${CMAKE_OBJDUMP} REQUIRED)
  execute_process(COMMAND ${QUARVEL_OBJDUMP} -p "${file}" OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
  if(NOT rc EQUAL 0 OR NOT dump MATCHES "SONAME[ \t]+([^ \t\r\n]+)")
    message(FATAL_ERROR "cannot read the SONAME of ${file}")
  endif()
  set(${out} "${CMAKE_MATCH_1}" PARENT_SCOPE)
  set(QUARVEL_SONAME_${name} "${CMAKE_MATCH_1}" CACHE INTERNAL "SONAME of lib${name}")
endfunction()
