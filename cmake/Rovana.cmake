# The shell's settings record and book contracts: model code the converter
# shares stands without them (its folders come in as arguments).
set(ROVANA_SHELL_STATE shell/mRovana.h shell/BookRegistry.h shell/TabController.h)

# Qt modules a model library may use besides Qt Core: none of them draws.
set(ROVANA_MODEL_QT Network Xml Sql Concurrent Core5Compat)

# rovana_model_target(<target>)
#
# Makes <target> model code: Qt Core only. A folder whose QtWidgets and QtGui
# global headers stop with #error comes first on its include path; every
# widget and GUI header includes one of them, so a widget include fails to
# compile in any spelling (<QLabel>, <QtWidgets/QLabel>, <QtGui/QColor>).
include(${CMAKE_CURRENT_LIST_DIR}/Precompile.cmake)

set(ROVANA_MODEL_GUARD_DIR ${CMAKE_CURRENT_LIST_DIR}/model-guard)
function(rovana_model_target target)
  target_include_directories(${target} BEFORE PRIVATE ${ROVANA_MODEL_GUARD_DIR})
endfunction()

# rovana_autogen_follows(<target> <sources>): moc runs again when the
# target's list of sources changes (a new header with Q_OBJECT found by the
# globs). Its step's stamp depends on moc alone, so a build folder made
# before the new header would link without its meta-object code: the stamp
# goes when the list changes, and the step runs again.
function(rovana_autogen_follows target)
  list(JOIN ARGN "\n" listed)
  set(list_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_sources.txt)
  set(before "")
  if(EXISTS ${list_file})
    file(READ ${list_file} before)
  endif()
  if(NOT before STREQUAL "${listed}\n")
    file(WRITE ${list_file} "${listed}\n")
    file(REMOVE ${CMAKE_CURRENT_BINARY_DIR}/${target}_autogen/timestamp)
  endif()
endfunction()

# rovana_subsystem(<folder> [DEPENDS <model libs>] [UI_DEPENDS <ui libs>]
#                  [QT <model Qt modules>] [UI_QT <ui Qt modules>]
#                  [MODEL_FORBIDS <headers>] [FOLDERS <model folders>])
#
# Builds the folder's model files (src/<folder>/*.cpp, and those of each of
# its FOLDERS, Qt Core only) as the static library <folder>, and its windows
# (src/<folder>/ui/*.cpp) as <folder>_ui, so that a widget include in a model
# file fails to compile.
# MODEL_FORBIDS names headers ("shell/mRovana.h") the model files must not
# include, checked with the links below.
function(rovana_subsystem name)
  cmake_parse_arguments(ARG "" "" "DEPENDS;UI_DEPENDS;QT;UI_QT;MODEL_FORBIDS;FOLDERS" ${ARGN})
  set(model_globs ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  foreach(folder IN LISTS ARG_FOLDERS)
    if(folder STREQUAL "ui" OR NOT IS_DIRECTORY ${CMAKE_CURRENT_SOURCE_DIR}/${folder})
      message(FATAL_ERROR "rovana_subsystem(${name}): no model folder ${folder}")
    endif()
    list(APPEND model_globs ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/${folder}/*.h)
  endforeach()
  file(GLOB model_sources CONFIGURE_DEPENDS ${model_globs})
  if(NOT model_sources)
    message(FATAL_ERROR "rovana_subsystem(${name}): no model sources")
  endif()
  add_library(${name} STATIC ${model_sources})
  rovana_autogen_follows(${name} ${model_sources})
  target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC rovana_options Qt6::Core ${ARG_DEPENDS})
  foreach(q IN LISTS ARG_QT)
    if(NOT q IN_LIST ROVANA_MODEL_QT)
      message(FATAL_ERROR "rovana_subsystem(${name}): model code is Qt Core only; Qt6::${q} belongs to UI_QT "
                          "(model libraries may add: ${ROVANA_MODEL_QT})")
    endif()
    target_link_libraries(${name} PUBLIC Qt6::${q})
  endforeach()
  rovana_model_target(${name})
  rovana_precompile(${name} CORE)
  set_target_properties(${name} PROPERTIES ROVANA_FORBIDDEN_INCLUDES "${ARG_MODEL_FORBIDS}")
  rovana_check_includes(${name})

  file(GLOB ui_sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/ui/*.h)
  if(ui_sources)
    add_library(${name}_ui STATIC ${ui_sources})
    rovana_autogen_follows(${name}_ui ${ui_sources})
    rovana_precompile(${name}_ui UI)
    target_link_libraries(${name}_ui PUBLIC ${name} Qt6::Gui Qt6::Widgets ${ARG_UI_DEPENDS})
    foreach(q IN LISTS ARG_UI_QT)
      target_link_libraries(${name}_ui PUBLIC Qt6::${q})
    endforeach()
    rovana_check_includes(${name}_ui)
  endif()
endfunction()

# rovana_program(<name> SOURCES <files> [LINKS <libs>] [FOLDER <folder>])
#
# A program of the delivery, staged into the program folder (build/program),
# or into <folder> below it: the converter is staged as a tool,
# FOLDER tool/Vantorm, so the main program finds it among its tools.
function(rovana_program name)
  cmake_parse_arguments(ARG "" "FOLDER" "SOURCES;LINKS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE rovana_options ${ARG_LINKS})
  rovana_precompile(${name} UI)
  set(folder ${ROVANA_PROGRAM_FOLDER})
  if(ARG_FOLDER)
    set(folder ${ROVANA_PROGRAM_FOLDER}/${ARG_FOLDER})
  endif()
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${folder})
  # One of the program's own files (cmake/StageResources.cmake).
  if(ARG_FOLDER)
    set_property(GLOBAL APPEND PROPERTY ROVANA_STAGED_FILES "${ARG_FOLDER}/$<TARGET_FILE_NAME:${name}>")
  else()
    set_property(GLOBAL APPEND PROPERTY ROVANA_STAGED_FILES "$<TARGET_FILE_NAME:${name}>")
  endif()
  # Resources are staged with every program, so whichever is built runs.
  add_dependencies(${name} stage_resources)
  rovana_check_includes(${name})
endfunction()

# What every test runs with: offscreen, the web engine's sandbox off (CI runs
# as root), and the build folder in place of the user's own registry file,
# settings, caches, data and runtime folder (Qt's file dialogs keep
# QtProject.conf, the web engine its profile; without XDG_RUNTIME_DIR Qt makes
# a runtime folder in the system's temporary folder), so a test run leaves
# the user's home and the temporary folder as they were. The runtime folder
# must exist, owned by the user with mode 0700, or Qt falls back to its own:
# it is made here and again before each listing of the suites
# (cmake/TestSuites.cmake), so a build folder emptied since still has it.
set(ROVANA_TEST_SUITES_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/TestSuites.cmake)
set(ROVANA_TEST_HOME ${CMAKE_BINARY_DIR}/test-home)
set(ROVANA_TEST_ENVIRONMENT
    QT_QPA_PLATFORM=offscreen
    QTWEBENGINE_DISABLE_SANDBOX=1
    ROVANA_REGISTRY_FILE=${CMAKE_BINARY_DIR}/test-registry/registry.ini
    XDG_CONFIG_HOME=${ROVANA_TEST_HOME}/config
    XDG_CACHE_HOME=${ROVANA_TEST_HOME}/cache
    XDG_DATA_HOME=${ROVANA_TEST_HOME}/data
    XDG_STATE_HOME=${ROVANA_TEST_HOME}/state
    XDG_RUNTIME_DIR=${ROVANA_TEST_HOME}/runtime)

include(${CMAKE_CURRENT_LIST_DIR}/TestRuntimeFolder.cmake)
rovana_make_runtime_folder(${ROVANA_TEST_ENVIRONMENT})

# rovana_test_code(<target>): test code only drives the libraries, which
# keep the build's optimisation; compiled without its own, a test source
# builds in half the time (the tests' tables and matchers are what the
# optimiser spends it on).
function(rovana_test_code target)
  target_compile_options(${target} PRIVATE -O0)
endfunction()

# rovana_test(<folder> LIBS <libs>): tests/<folder>/*.cpp as test_<folder>,
# registered with CTest suite by suite (cmake/TestSuites.cmake).
function(rovana_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  set(target test_${name})
  add_executable(${target} ${sources})
  rovana_autogen_follows(${target} ${sources})
  rovana_test_code(${target})
  rovana_precompile(${target} TEST)
  target_link_libraries(${target} PRIVATE testsupport ${ARG_LIBS} GTest::gtest GTest::gmock)
  target_compile_definitions(${target} PRIVATE
    ROVANA_SOURCE_DIR="${CMAKE_SOURCE_DIR}" ROVANA_PROGRAM_FOLDER="${ROVANA_PROGRAM_FOLDER}")
  # The suites are listed after every link; CTest reads the list, or learns
  # that the executable was never built.
  set(settings ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites_settings.cmake)
  set(suites ${CMAKE_CURRENT_BINARY_DIR}/${target}_suites.cmake)
  # Rewritten only when it changes (file(CONFIGURE)): a changed environment
  # lists the suites again, as a change of the script does (below).
  string(CONCAT settings_text
         "set(ROVANA_SUITES_PREFIX [==[${name}]==])\n"
         "set(ROVANA_TEST_ENVIRONMENT [==[${ROVANA_TEST_ENVIRONMENT}]==])\n")
  file(CONFIGURE OUTPUT ${settings} CONTENT "${settings_text}" @ONLY)
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DROVANA_SUITES_EXE=$<TARGET_FILE:${target}> -DROVANA_SUITES_OUT=${suites}
            -DROVANA_SUITES_SETTINGS=${settings} -P ${ROVANA_TEST_SUITES_SCRIPT}
    BYPRODUCTS ${suites}
    VERBATIM)
  # A change of the script or of the environment lists the suites again.
  set_property(TARGET ${target} APPEND PROPERTY LINK_DEPENDS ${ROVANA_TEST_SUITES_SCRIPT} ${settings})
  set(include_file ${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake)
  file(WRITE ${include_file}
       "if(EXISTS [==[${suites}]==])\n"
       "  include([==[${suites}]==])\n"
       "else()\n"
       "  add_test([==[${name}/NOT_BUILT]==] ${target}_NOT_BUILT)\n"
       "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${include_file})
  rovana_check_includes(${target})
endfunction()

# rovana_header_api(<subsystem> HEADERS <headers>): the subsystem's
# header-only face for programs that load its deliverable at run time rather
# than link it. <subsystem>_api carries only the include path; an include of
# one of the HEADERS ("glidecap/MarqueelApi.h") is backed by a link to it.
function(rovana_header_api name)
  cmake_parse_arguments(ARG "" "" "HEADERS" ${ARGN})
  add_library(${name}_api INTERFACE)
  target_include_directories(${name}_api INTERFACE ${CMAKE_SOURCE_DIR}/src)
  target_link_libraries(${name}_api INTERFACE Qt6::Core)
  foreach(header IN LISTS ARG_HEADERS)
    set_property(GLOBAL APPEND PROPERTY ROVANA_HEADER_API "${name}/${header}")
  endforeach()
endfunction()

# ---- Every include of another subsystem is backed by a link ---------------
#
# rovana_check_includes(<target>...) marks targets whose sources are scanned
# once every CMakeLists has run (links added after a target's creation count):
# an include "<sub>/<file>" of a file in src/<sub>/ needs the library <sub>
# among the target's links, "<sub>/ui/<file>" the library <sub>_ui, directly
# or through the links of what it links. A missing link fails the configure
# step, naming the file, the include and the library to add.
function(rovana_check_includes)
  set_property(GLOBAL APPEND PROPERTY ROVANA_INCLUDE_CHECKED ${ARGN})
  get_property(scheduled GLOBAL PROPERTY ROVANA_INCLUDE_CHECK_SCHEDULED)
  if(NOT scheduled)
    set_property(GLOBAL PROPERTY ROVANA_INCLUDE_CHECK_SCHEDULED TRUE)
    cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL _rovana_check_all_includes)
  endif()
endfunction()

# The names a link list entry stands for: $<TARGET_NAME_IF_EXISTS:x> gives x;
# other generator expressions (a private link's $<LINK_ONLY:x> among them)
# and directory markers give nothing.
function(_rovana_link_names out)
  set(names)
  foreach(item IN LISTS ARGN)
    if(item MATCHES "^\\$<TARGET_NAME_IF_EXISTS:([^$<>]+)>$")
      set(item ${CMAKE_MATCH_1})
    endif()
    if(item MATCHES "^(::@|\\$<)" OR NOT TARGET ${item})
      continue()
    endif()
    list(APPEND names ${item})
  endforeach()
  set(${out} ${names} PARENT_SCOPE)
endfunction()

# Every target <target> links, directly or through what it links.
function(_rovana_linked_closure target out)
  get_target_property(direct ${target} LINK_LIBRARIES)
  if(NOT direct)
    set(direct)
  endif()
  _rovana_link_names(pending ${direct})
  set(seen)
  while(pending)
    list(POP_FRONT pending item)
    if(item IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${item})
    get_target_property(alias ${item} ALIASED_TARGET)
    if(alias)
      list(APPEND pending ${alias})
      continue()
    endif()
    get_target_property(type ${item} TYPE)
    if(type MATCHES "LIBRARY$")
      get_target_property(next ${item} INTERFACE_LINK_LIBRARIES)
      if(next)
        _rovana_link_names(next ${next})
        list(APPEND pending ${next})
      endif()
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(_rovana_check_all_includes)
  get_property(targets GLOBAL PROPERTY ROVANA_INCLUDE_CHECKED)
  get_property(header_api GLOBAL PROPERTY ROVANA_HEADER_API)
  set(problems)
  foreach(target IN LISTS targets)
    _rovana_linked_closure(${target} linked)
    list(APPEND linked ${target})
    get_target_property(sources ${target} SOURCES)
    get_target_property(source_dir ${target} SOURCE_DIR)
    get_target_property(forbidden ${target} ROVANA_FORBIDDEN_INCLUDES)
    if(NOT forbidden)
      set(forbidden)
    endif()
    foreach(source IN LISTS sources)
      if(NOT IS_ABSOLUTE ${source})
        set(source ${source_dir}/${source})
      endif()
      if(NOT source MATCHES "\\.(cpp|h)$" OR NOT EXISTS ${source})
        continue()
      endif()
      file(STRINGS ${source} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z_]+/")
      foreach(line IN LISTS includes)
        if(NOT line MATCHES "\"(([a-z_]+)/(ui/)?[^\"]+)\"")
          continue()
        endif()
        set(header ${CMAKE_MATCH_1})
        set(library ${CMAKE_MATCH_2})
        if(CMAKE_MATCH_3)
          set(library ${library}_ui)
        endif()
        file(RELATIVE_PATH shown ${CMAKE_SOURCE_DIR} ${source})
        if(header IN_LIST forbidden)
          list(APPEND problems "  ${target}: ${shown} includes \"${header}\", which its model code must not include")
        endif()
        # Only headers of the sources count; a test folder's own headers
        # ("shell/ShellTestEnv.h") are not a subsystem's.
        if(NOT EXISTS ${CMAKE_SOURCE_DIR}/src/${header} OR library IN_LIST linked)
          continue()
        endif()
        if(header IN_LIST header_api AND ${library}_api IN_LIST linked)
          continue()
        endif()
        # A deliverable that links none of the program's libraries may compile
        # one of their sources in; that source backs its own header.
        string(REGEX REPLACE "\\.h$" ".cpp" implementation ${CMAKE_SOURCE_DIR}/src/${header})
        if(implementation IN_LIST sources)
          continue()
        endif()
        # A header without a source of its own, included by a source compiled
        # in from the same library, needs nothing more.
        if(NOT EXISTS ${implementation} AND source MATCHES "^${CMAKE_SOURCE_DIR}/src/${library}/")
          continue()
        endif()
        list(APPEND problems "  ${target}: ${shown} includes \"${header}\" but ${target} does not link ${library}")
      endforeach()
    endforeach()
  endforeach()
  if(problems)
    list(JOIN problems "\n" text)
    message(FATAL_ERROR "An include of another subsystem needs that subsystem's library among the links "
                        "(DEPENDS or UI_DEPENDS of rovana_subsystem, LINKS of rovana_program, LIBS of rovana_test), "
                        "and a model library's MODEL_FORBIDS headers stay out of its files:\n"
                        "${text}")
  endif()
endfunction()
