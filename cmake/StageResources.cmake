# Copies resources/ into the staged program folder on every build, so the
# program folder is complete and runnable. Only changed files are copied.
add_custom_target(stage_resources ALL
  COMMAND ${CMAKE_COMMAND} -DSRC=${CMAKE_SOURCE_DIR}/resources -DDST=${ROVANA_PROGRAM_FOLDER}
          -P ${CMAKE_SOURCE_DIR}/cmake/CopyTree.cmake
  COMMENT "Staging the program folder")
