# cmake -DSRC=<folder> -DDST=<folder> -P CopyTree.cmake
# Copies every file of SRC into DST, keeping bytes exactly (CP932, CR LF).
# A file the program has since rewritten in the program folder (newer than
# its source) is left alone, so a rebuild does not undo the program's work.
file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*)
foreach(f IN LISTS files)
  if(${SRC}/${f} IS_NEWER_THAN ${DST}/${f})
    get_filename_component(dir ${DST}/${f} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(COPY_FILE ${SRC}/${f} ${DST}/${f})
  endif()
endforeach()
