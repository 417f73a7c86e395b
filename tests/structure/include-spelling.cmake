# Our own headers are included one way: by their path below src/
# ("common/files/StoredFile.h", "fuellog/RecordLog.h"), even beside the
# including file, so a header reads the same wherever it appears and a moved
# file is found by one search. This check names every quoted include in
# src/ that is no path below src/.
#
#   cmake -DSOURCE_DIR=<tree> -P include-spelling.cmake
cmake_minimum_required(VERSION 3.25)

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h)
set(problems)
foreach(source IN LISTS sources)
  file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "\"([^\"]+)\"")
      continue()
    endif()
    if(NOT EXISTS ${SOURCE_DIR}/src/${CMAKE_MATCH_1})
      string(STRIP "${line}" shown)
      list(APPEND problems "  ${source}: ${shown}")
    endif()
  endforeach()
endforeach()
if(problems)
  list(JOIN problems "\n" text)
  message(FATAL_ERROR "Include our own headers by their path below src/ (\"common/files/StoredFile.h\"):\n${text}")
endif()
message(STATUS "Every include of our own headers is spelled from src/.")
