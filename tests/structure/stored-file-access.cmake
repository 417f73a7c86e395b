# Stored files (data, program-folder and tool files) are tested, listed,
# opened and loaded through common/files/StoredFile and saved through
# common/files/AtomicFile: they find a name copied from Windows in another
# letter case, and never open a FIFO, a device or a folder as a file. This check
# fails when a source outside that layer reaches a file by name through Qt's
# own calls, so that a new reader cannot bypass it unnoticed.
#
#   cmake -DSOURCE_DIR=<tree> -P stored-file-access.cmake
cmake_minimum_required(VERSION 3.25)

# The layer itself, and the few files whose own files are no stored data.
set(allowed
  src/common/files/StoredFile.cpp
  src/common/files/AtomicFile.cpp
  src/common/files/CaseResolver.cpp
  src/common/files/mFileOperation.cpp
  src/common/ini/IniCache.cpp
  src/common/failure/mDebug.cpp         # Error.log, appended in place after the resolver
  src/common/startup/ProcessWatch.cpp   # the process table (/proc), no stored file
  src/common/startup/ProcessTable.cpp   # the process table (/proc), no stored file
  src/common/startup/InstanceName.cpp   # the kernel's socket table (/proc/net/unix), no stored file
  src/shell/InstanceLock.cpp            # the instance lock, the program's own
  src/shell/ui/ProgramIcon.cpp          # the icon compiled into the program
  src/converter/ui/VantormIcon.cpp      # the same icon, compiled into the converter
  src/converter/ConvertRun.cpp          # the backup's walk over the resolved folders
  src/glidecap/MarqueelRegistry.h       # the per-user registry, read by hosts without a link
  src/glidecap/MarqueelRegistration.cpp # the same file, written by the library
  src/glidecap/MarqueelHost.h           # the registered library, an absolute path of its own
)
set(patterns
  "QFile [A-Za-z_]+\\("
  "QFile::(exists|remove|rename|copy)\\("
  "QFileInfo::exists\\("
  "QPixmap\\([^)]"
  "QIcon\\([^)]"
  "QImageReader\\("
  "\\.entryList\\("
  "\\.entryInfoList\\("
  "QDirIterator [A-Za-z_]+\\(")

file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/src/*.cpp ${SOURCE_DIR}/src/*.h)
set(problems)
foreach(source IN LISTS sources)
  if(source IN_LIST allowed)
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} lines)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    foreach(pattern IN LISTS patterns)
      if(line MATCHES "${pattern}")
        string(STRIP "${line}" shown)
        list(APPEND problems "  ${source}:${number}: ${shown}")
        break()
      endif()
    endforeach()
  endforeach()
endforeach()
if(problems)
  list(JOIN problems "\n" text)
  message(FATAL_ERROR "Stored files are reached through common/files/StoredFile.h (tests, listings, reads), "
                      "common/ui/StoredPicture.h (pictures) and common/files/AtomicFile.h (saves), not by Qt's "
                      "own file calls:\n${text}")
endif()
message(STATUS "Every stored file is reached through the stored-file layer.")
