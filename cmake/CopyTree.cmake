# cmake -DSRC=<folder> -DDST=<folder> [-DLIST=<file> -DLIST_EXTRA=<file>] -P CopyTree.cmake
# Copies every file of SRC into DST, keeping bytes exactly (CP932, CR LF).
# A file the program has since rewritten in the program folder (newer than
# its source) is left alone, so a rebuild does not undo the program's work.
# With LIST, the paths of the copied tree relative to DST, then the lines of
# LIST_EXTRA, are written to LIST, one a line, sorted (rewritten only when
# they change).
file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*)
foreach(f IN LISTS files)
  if(${SRC}/${f} IS_NEWER_THAN ${DST}/${f})
    get_filename_component(dir ${DST}/${f} DIRECTORY)
    file(MAKE_DIRECTORY ${dir})
    file(COPY_FILE ${SRC}/${f} ${DST}/${f})
  endif()
endforeach()

if(DEFINED LIST)
  if(DEFINED LIST_EXTRA)
    file(STRINGS ${LIST_EXTRA} extra)
    list(APPEND files ${extra})
  endif()
  list(SORT files)
  list(JOIN files "\n" text)
  set(text "${text}\n")
  set(old "")
  if(EXISTS ${LIST})
    file(READ ${LIST} old)
  endif()
  if(NOT old STREQUAL text)
    file(WRITE ${LIST}.new "${text}")
    file(RENAME ${LIST}.new ${LIST})
  endif()
endif()
