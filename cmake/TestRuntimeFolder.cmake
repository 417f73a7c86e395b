# rovana_make_runtime_folder(<environment>...): makes the folder that the
# entry XDG_RUNTIME_DIR=<folder> of an environment list names, mode 0700, as
# Qt requires of a runtime folder (cmake/Rovana.cmake, cmake/TestSuites.cmake).
function(rovana_make_runtime_folder)
  foreach(entry IN LISTS ARGN)
    if(entry MATCHES "^XDG_RUNTIME_DIR=(.+)$")
      file(MAKE_DIRECTORY ${CMAKE_MATCH_1})
      file(CHMOD ${CMAKE_MATCH_1} PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE)
    endif()
  endforeach()
endfunction()
