# Copies resources/ into the staged program folder on every build, so the
# program folder is complete and runnable. Only changed files are copied.
#
# The program's own files, the resources and the files of the programs and
# the library (rovana_program, rovana_shared_library), are listed in
# build/program/.program-files, one path a line relative to the folder:
# scripts/install-program.sh installs those, and only those, into the kept
# program folder, so that whatever else lies in a program folder (Data/, the
# settings files, Error.log, the driver's tools and skins) is the driver's.
get_property(ROVANA_STAGED_FILES GLOBAL PROPERTY ROVANA_STAGED_FILES)
list(JOIN ROVANA_STAGED_FILES "\n" ROVANA_STAGED_TEXT)
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/program-targets.txt CONTENT "${ROVANA_STAGED_TEXT}\n")
add_custom_target(stage_resources ALL
  COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR}/resources -DDST=${ROVANA_PROGRAM_FOLDER}
          -DLIST=${ROVANA_PROGRAM_FOLDER}/.program-files -DLIST_EXTRA=${CMAKE_BINARY_DIR}/program-targets.txt
          -P ${CMAKE_SOURCE_DIR}/cmake/CopyTree.cmake
  COMMENT "Staging the program folder")
