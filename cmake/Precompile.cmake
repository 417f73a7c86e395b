# Precompiled headers for the clang pass (scripts/compile-clang.sh).
#
# A source spends most of its front-end time in the Qt, GoogleTest and
# standard headers it includes. With ROVANA_PCH on, those are parsed once for
# each kind of target (model, windows, tests) and every target of the kind
# reuses that one header. Only clang can: it accepts a precompiled header
# where a target defines macros the header was not built with (the Qt module
# macros, the test folders), which GCC refuses. The GCC build does without,
# so a missing include fails there rather than hiding behind the header.
option(ROVANA_PCH "Precompile the common headers (clang only)" OFF)
if(ROVANA_PCH AND NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
  message(FATAL_ERROR "ROVANA_PCH needs clang: GCC refuses a precompiled header shared by targets whose definitions differ")
endif()

set(ROVANA_PCH_CORE
    <QByteArray> <QDate> <QDateTime> <QDir> <QFile> <QFileInfo> <QHash> <QList> <QObject> <QPointer>
    <QString> <QStringList> <QVariant>
    <algorithm> <cstdint> <functional> <memory> <optional> <utility> <vector>)
set(ROVANA_PCH_UI
    ${ROVANA_PCH_CORE}
    <QApplication> <QComboBox> <QDialog> <QFrame> <QHeaderView> <QLabel> <QLineEdit> <QPushButton>
    <QTimer> <QTreeWidget> <QWidget>)
set(ROVANA_PCH_TEST ${ROVANA_PCH_UI} <QTest> <gmock/gmock.h> <gtest/gtest.h>)

# rovana_precompile(<target> CORE|UI|TEST): <target> takes the common
# headers of its kind. Applied once every target exists (see below).
function(rovana_precompile target kind)
  if(ROVANA_PCH)
    set_property(GLOBAL APPEND PROPERTY ROVANA_PCH_TARGETS "${target}|${kind}")
  endif()
endfunction()

# The header of each kind is built by a target of its own, with the
# definitions every target of the kind shares and none that differ among
# them: the test header has Qt Test's include folders but not its folder
# macros (QT_TESTCASE_BUILDDIR), which each test target sets to its own.
function(_rovana_pch_donor kind)
  set(donor rovana_pch_${kind})
  if(TARGET ${donor})
    return()
  endif()
  set(source ${CMAKE_BINARY_DIR}/pch/empty.cpp)
  if(NOT EXISTS ${source})
    file(WRITE ${source} "// The precompiled headers' own translation unit.\n")
  endif()
  add_library(${donor} OBJECT ${source})
  target_link_libraries(${donor} PRIVATE rovana_options)
  if(kind STREQUAL "CORE")
    target_link_libraries(${donor} PRIVATE Qt6::Core)
    rovana_model_target(${donor})
  elseif(kind STREQUAL "UI")
    target_link_libraries(${donor} PRIVATE Qt6::Widgets)
  else()
    target_link_libraries(${donor} PRIVATE Qt6::Widgets GTest::gtest GTest::gmock)
    target_include_directories(${donor} SYSTEM PRIVATE $<TARGET_PROPERTY:Qt6::Test,INTERFACE_INCLUDE_DIRECTORIES>)
    # Compiled as the tests are: clang refuses a header built with other
    # optimisation.
    rovana_test_code(${donor})
  endif()
  target_precompile_headers(${donor} PRIVATE ${ROVANA_PCH_${kind}})
endfunction()

# Targets compiled with hidden visibility (the parts of the control library)
# cannot take a header built with the default one: they precompile their own.
function(_rovana_apply_precompile)
  get_property(entries GLOBAL PROPERTY ROVANA_PCH_TARGETS)
  foreach(entry IN LISTS entries)
    string(REPLACE "|" ";" fields "${entry}")
    list(GET fields 0 target)
    list(GET fields 1 kind)
    get_target_property(visibility ${target} CXX_VISIBILITY_PRESET)
    if(visibility STREQUAL "hidden")
      target_precompile_headers(${target} PRIVATE ${ROVANA_PCH_${kind}})
    else()
      _rovana_pch_donor(${kind})
      set_property(TARGET ${target} PROPERTY PRECOMPILE_HEADERS_REUSE_FROM rovana_pch_${kind})
    endif()
  endforeach()
endfunction()
if(ROVANA_PCH)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _rovana_apply_precompile)
endif()
