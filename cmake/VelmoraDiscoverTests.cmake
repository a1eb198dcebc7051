# Run after a GoogleTest program is linked (cmake -P): lists its cases and
# writes the CTest file that registers them, one test per suite (Suite.*), or
# one per case with PER_CASE.
#
# A process per case paid the program's start (loading the client and Qt
# libraries, most of a short case's time) once for every case; a suite's
# cases share one. Each test gets its own home, XDG and scratch folders below
# <ENV_DIR>/cases/, listed in <ENV_DIR>.cases for the program's fixture.
#
#   cmake -DEXE=<program> -DOUT=<file> -DSETTINGS=<file> -P VelmoraDiscoverTests.cmake
# SETTINGS (written at configure time) sets PROGRAM, LABEL, TIMEOUT, FIXTURE,
# ENV_DIR, WORKDIR, EXTRA_ENV (a list) and PER_CASE.
include(${SETTINGS})

execute_process(COMMAND ${EXE} --gtest_list_tests
  WORKING_DIRECTORY ${WORKDIR}
  TIMEOUT 60
  RESULT_VARIABLE _rc
  OUTPUT_VARIABLE _out
  ERROR_VARIABLE _err)
if(NOT _rc EQUAL 0)
  file(REMOVE ${OUT})
  message(FATAL_ERROR "Listing the cases of ${EXE} failed (${_rc}):\n${_out}\n${_err}")
endif()

# Suites are the unindented lines ("Suite." plus a parameter comment), cases
# the indented ones below them.
string(REPLACE ";" "\\;" _out "${_out}")
string(REPLACE "\n" ";" _lines "${_out}")
set(_suites)
set(_suite)
foreach(_line IN LISTS _lines)
  string(REGEX REPLACE " +#.*" "" _line "${_line}")
  if(_line MATCHES "^([^ ].*)\\.$")
    set(_suite "${CMAKE_MATCH_1}")
    list(APPEND _suites "${_suite}")
    set(_cases_${_suite})
  elseif(_line MATCHES "^  +([^ ]+)$" AND _suite)
    list(APPEND _cases_${_suite} "${CMAKE_MATCH_1}")
  endif()
endforeach()

set(_text "")
set(_ids)
function(_velmora_add name filter count)
  string(MAKE_C_IDENTIFIER "${name}" _id)
  set(_d "${ENV_DIR}/cases/${_id}")
  set(_env "HOME=${_d}/home;XDG_CONFIG_HOME=${_d}/config;XDG_DATA_HOME=${_d}/data;XDG_CACHE_HOME=${_d}/cache")
  string(APPEND _env ";XDG_RUNTIME_DIR=${_d}/runtime;TEST_TMPDIR=${_d}/tmp;TMPDIR=${_d}/tmp")
  string(APPEND _env ";VELMORA_PRIVATE_HOME=1;QT_QPA_PLATFORM=offscreen")
  foreach(_e IN LISTS EXTRA_ENV)
    string(APPEND _env ";${_e}")
  endforeach()
  # A hang fails after the time of one case, plus a tenth of it for every
  # further case, at most three times over.
  math(EXPR _timeout "${TIMEOUT} + (${count} - 1) * ${TIMEOUT} / 10")
  math(EXPR _most "${TIMEOUT} * 3")
  if(_timeout GREATER _most)
    set(_timeout ${_most})
  endif()
  # Skipped only when every case was: gtest's summary counts the skipped ones.
  if(count EQUAL 1)
    set(_skip "\\[  SKIPPED \\] 1 test, listed below:")
  else()
    set(_skip "\\[  SKIPPED \\] ${count} tests, listed below:")
  endif()
  set(_q "]==]")
  string(APPEND _text
    "add_test([==[${name}${_q} [==[${EXE}${_q} [==[--gtest_filter=${filter}${_q})\n"
    "set_tests_properties([==[${name}${_q} PROPERTIES WORKING_DIRECTORY [==[${WORKDIR}${_q}"
    " LABELS [==[${LABEL}${_q} TIMEOUT ${_timeout} FIXTURES_REQUIRED [==[${FIXTURE}${_q}"
    " SKIP_REGULAR_EXPRESSION [==[${_skip}${_q} ENVIRONMENT [==[${_env}${_q})\n")
  set(_text "${_text}" PARENT_SCOPE)
  set(_ids ${_ids} ${_id} PARENT_SCOPE)
endfunction()

foreach(_suite IN LISTS _suites)
  list(LENGTH _cases_${_suite} _n)
  if(_n EQUAL 0)
    continue()
  endif()
  if(PER_CASE)
    foreach(_case IN LISTS _cases_${_suite})
      _velmora_add("${PROGRAM}.${_suite}.${_case}" "${_suite}.${_case}" 1)
    endforeach()
  else()
    _velmora_add("${PROGRAM}.${_suite}" "${_suite}.*" ${_n})
  endif()
endforeach()

file(WRITE ${OUT} "${_text}")
file(WRITE ${ENV_DIR}.cases "${_ids}")
