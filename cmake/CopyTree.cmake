# cmake -DSRC=<folder> -DDST=<folder> -P CopyTree.cmake
# Copies every file of SRC into DST, keeping bytes exactly (CP932, CR LF).
file(GLOB_RECURSE files RELATIVE ${SRC} ${SRC}/*)
foreach(f IN LISTS files)
  get_filename_component(dir ${DST}/${f} DIRECTORY)
  file(MAKE_DIRECTORY ${dir})
  file(COPY_FILE ${SRC}/${f} ${DST}/${f} ONLY_IF_DIFFERENT)
endforeach()
