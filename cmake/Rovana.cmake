# rovana_subsystem(<folder> [DEPENDS <model libs>] [UI_DEPENDS <ui libs>])
#
# Builds the folder's model files (src/<folder>/*.cpp, Qt Core only) as the
# static library <folder>, and its windows (src/<folder>/ui/*.cpp) as
# <folder>_ui, so that a widget include in a model file fails to compile.
function(rovana_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;UI_DEPENDS;QT;UI_QT" ${ARGN})
  file(GLOB model_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_library(${name} STATIC ${model_sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC rovana_options Qt6::Core ${ARG_DEPENDS})
  foreach(q IN LISTS ARG_QT)
    target_link_libraries(${name} PUBLIC Qt6::${q})
  endforeach()

  file(GLOB ui_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h)
  if(ui_sources)
    add_library(${name}_ui STATIC ${ui_sources})
    target_link_libraries(${name}_ui PUBLIC ${name} Qt6::Gui Qt6::Widgets ${ARG_UI_DEPENDS})
    foreach(q IN LISTS ARG_UI_QT)
      target_link_libraries(${name}_ui PUBLIC Qt6::${q})
    endforeach()
  endif()
endfunction()

# rovana_test(<folder> LIBS <libs>): tests/<folder>/*.cpp as test_<folder>,
# registered with CTest test by test.
function(rovana_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  add_executable(test_${name} ${sources})
  target_link_libraries(test_${name} PRIVATE testsupport ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(test_${name} PRIVATE
    ROVANA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ROVANA_PROGRAM_FOLDER="${ROVANA_PROGRAM_FOLDER}")
  gtest_discover_tests(test_${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QTWEBENGINE_DISABLE_SANDBOX=1"
    DISCOVERY_TIMEOUT 60)
endfunction()
