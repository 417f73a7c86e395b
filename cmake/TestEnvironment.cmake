# Read by CTest after a test executable's discovered tests: gives each of
# them ROVANA_TEST_ENVIRONMENT. The names come from the add_test lines of the
# generated file ROVANA_TESTS_FILE, read as one text: the discovered list
# variable leaves out names with an unbalanced square bracket, and so would
# any CMake list. Each name stands in a bracket guard, [=[name]=], with as
# many "=" as it needs.
if(NOT EXISTS "${ROVANA_TESTS_FILE}")
  return()
endif()
file(READ "${ROVANA_TESTS_FILE}" _rovana_rest)
set(_rovana_opening "add_test([")
string(LENGTH "${_rovana_opening}" _rovana_opening_length)
# CTest sets no policies: the loop tests a number, not a constant.
string(FIND "${_rovana_rest}" "${_rovana_opening}" _rovana_at)
while(_rovana_at GREATER -1)
  math(EXPR _rovana_at "${_rovana_at} + ${_rovana_opening_length}")
  string(SUBSTRING "${_rovana_rest}" ${_rovana_at} -1 _rovana_rest)
  string(REGEX MATCH "^=*\\[" _rovana_guard "${_rovana_rest}")
  if(_rovana_guard STREQUAL "")
    string(FIND "${_rovana_rest}" "${_rovana_opening}" _rovana_at)
    continue()
  endif()
  string(LENGTH "${_rovana_guard}" _rovana_guard_length)
  string(REPLACE "[" "]" _rovana_closing "]${_rovana_guard}")
  string(SUBSTRING "${_rovana_rest}" ${_rovana_guard_length} -1 _rovana_rest)
  string(FIND "${_rovana_rest}" "${_rovana_closing}" _rovana_end)
  if(_rovana_end EQUAL -1)
    break()
  endif()
  string(SUBSTRING "${_rovana_rest}" 0 ${_rovana_end} _rovana_name)
  set_tests_properties("${_rovana_name}" PROPERTIES ENVIRONMENT "${ROVANA_TEST_ENVIRONMENT}")
  string(SUBSTRING "${_rovana_rest}" ${_rovana_end} -1 _rovana_rest)
  string(FIND "${_rovana_rest}" "${_rovana_opening}" _rovana_at)
endwhile()
