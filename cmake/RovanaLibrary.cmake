# Shared libraries of the project (the control library): built so that they
# export only the symbols their sources mark with ROVANA_EXPORT.
set(ROVANA_LIBRARY_CMAKE ${CMAKE_CURRENT_LIST_FILE})

# rovana_library_part(<target>): a static library that goes into a shared
# library: position-independent, every symbol hidden.
function(rovana_library_part target)
  set_target_properties(${target} PROPERTIES
    POSITION_INDEPENDENT_CODE ON
    CXX_VISIBILITY_PRESET hidden
    VISIBILITY_INLINES_HIDDEN ON)
endfunction()

# rovana_shared_library(<name> SOURCES <files> [LINK <libs>] EXPORTS <symbols>)
#
# lib<name>.so in the program folder. Everything is compiled with
# -fvisibility=hidden -fvisibility-inlines-hidden; a declaration marked
# ROVANA_EXPORT is exported. A version script keeps the dynamic symbol table
# to the EXPORTS (the linker would add _edata, _end and __bss_start), the
# static libraries linked in stay local (--exclude-libs), and an unresolved
# symbol fails the link.
function(rovana_shared_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LINK;EXPORTS" ${ARGN})
  add_library(${name} SHARED ${ARG_SOURCES})
  rovana_library_part(${name})
  target_compile_definitions(${name} PRIVATE "ROVANA_EXPORT=__attribute__((visibility(\"default\")))")
  target_link_libraries(${name} PRIVATE rovana_options ${ARG_LINK})
  list(JOIN ARG_EXPORTS "; " globals)
  set(script ${CMAKE_CURRENT_BINARY_DIR}/${name}.exports.map)
  file(WRITE ${script} "{\n  global: ${globals};\n  local: *;\n};\n")
  target_link_options(${name} PRIVATE -Wl,--exclude-libs,ALL -Wl,--no-undefined -Wl,--version-script=${script})
  set_target_properties(${name} PROPERTIES
    LIBRARY_OUTPUT_DIRECTORY ${ROVANA_PROGRAM_FOLDER}
    LINK_DEPENDS ${script}
    ROVANA_EXPORTS "${ARG_EXPORTS}")
  # One of the program's own files (cmake/StageResources.cmake).
  set_property(GLOBAL APPEND PROPERTY ROVANA_STAGED_FILES "$<TARGET_FILE_NAME:${name}>")
endfunction()

# rovana_check_exports(<library target>): a test that fails unless the
# library's dynamic symbol table defines exactly its EXPORTS.
function(rovana_check_exports target)
  get_target_property(symbols ${target} ROVANA_EXPORTS)
  list(JOIN symbols "," expected)
  set(nm ${CMAKE_NM})
  if(NOT nm)
    set(nm nm)
  endif()
  add_test(NAME ${target}_exports
    COMMAND ${CMAKE_COMMAND} -DROVANA_CHECK_LIBRARY=$<TARGET_FILE:${target}> -DROVANA_CHECK_SYMBOLS=${expected}
            -DROVANA_NM=${nm} -P ${ROVANA_LIBRARY_CMAKE})
  set_tests_properties(${target}_exports PROPERTIES ENVIRONMENT "${ROVANA_TEST_ENVIRONMENT}")
endfunction()

# Script mode (the test above): compare the defined dynamic symbols.
if(CMAKE_SCRIPT_MODE_FILE AND DEFINED ROVANA_CHECK_LIBRARY)
  execute_process(COMMAND ${ROVANA_NM} -D --defined-only --format=posix ${ROVANA_CHECK_LIBRARY}
    OUTPUT_VARIABLE listing RESULT_VARIABLE rc ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "nm failed on ${ROVANA_CHECK_LIBRARY}: ${err}")
  endif()
  string(REPLACE "\n" ";" lines "${listing}")
  set(found)
  foreach(line IN LISTS lines)
    # "name type [value size]"; symbol-version entries (type A) are no code.
    if(line MATCHES "^([^ ]+) ([A-Za-z])")
      if(NOT CMAKE_MATCH_2 STREQUAL "A")
        list(APPEND found ${CMAKE_MATCH_1})
      endif()
    endif()
  endforeach()
  string(REPLACE "," ";" expected "${ROVANA_CHECK_SYMBOLS}")
  list(SORT found)
  list(SORT expected)
  if(NOT found STREQUAL expected)
    message(FATAL_ERROR "${ROVANA_CHECK_LIBRARY} exports\n  ${found}\nexpected exactly\n  ${expected}")
  endif()
  message(STATUS "exports: ${found}")
endif()
