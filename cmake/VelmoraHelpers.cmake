# Small helpers so that each module's tests, benchmarks and fuzz targets are
# declared the same way. Sources are globbed per folder: adding a file to a
# module's test folder needs no edit elsewhere.
#
# Every test has a time-out (a hang fails) and runs with a private home and
# XDG folders under <build>/testenv/<program>/ (one set per suite for the
# GoogleTest programs), emptied before the program's cases run (fixture
# <program>_env).

# Sanitizer builds run several times slower.
if(VELMORA_SANITIZE)
  set(_velmora_timeout 300)
  set(VELMORA_TEST_TIME_FACTOR 3)
else()
  set(_velmora_timeout 120)
  set(VELMORA_TEST_TIME_FACTOR 1)
endif()
set(VELMORA_TEST_TIMEOUT ${_velmora_timeout} CACHE STRING "Seconds after which one test case counts as hung and fails")

# Grouped compilation: a test program's sources are compiled a few at a time
# as one object (cmake/group_sources.py writes the group files), which pays
# the Qt and GoogleTest headers and their templates once per group instead of
# once per source. Sources whose file-scope names or macros clash stay in
# different groups. 1 compiles every source on its own. Sixteen: the headers
# are most of each object's time; most test programs now compile as one
# object, and the client library takes about a tenth less than in groups of
# eight. The cost: an edited source recompiles its group of up to sixteen.
set(VELMORA_TEST_GROUP_SIZE 16 CACHE STRING "Test sources compiled together as one object (1: each alone)")
find_program(VELMORA_CTAGS NAMES ctags-universal universal-ctags DOC "Universal Ctags (universal-ctags)")
# The system interpreter: a version manager's shim in PATH costs seconds per
# call, and the grouping runs once per test program at every configure.
if(NOT DEFINED Python3_EXECUTABLE AND EXISTS /usr/bin/python3)
  set(Python3_EXECUTABLE /usr/bin/python3 CACHE FILEPATH "Python 3 interpreter")
endif()
find_package(Python3 COMPONENTS Interpreter)
if(VELMORA_TEST_GROUP_SIZE GREATER 1 AND NOT (VELMORA_CTAGS AND Python3_Interpreter_FOUND))
  message(WARNING "universal-ctags or python3 missing: test sources are compiled one by one")
endif()

# The client's own libraries are grouped the same way (main and fuzz builds).
set(VELMORA_LIB_GROUP_SIZE 16 CACHE STRING "Library sources compiled together as one object (1: each alone)")

# Every library and program of the tree is grouped once, at the end of the
# top-level file (velmora_group_tree_targets), in one run of the script. A
# target's property VELMORA_GROUP_SIZE sets its group size (tests and
# benchmarks: VELMORA_TEST_GROUP_SIZE; 1 leaves it alone); the others take
# VELMORA_LIB_GROUP_SIZE. The .cpp files of the source tree with no property
# of their own are grouped; generated sources, sources with their own flags,
# headers, resources and generator expressions are kept as they are. The
# group files, under <target's build folder>/groups/<target>/, include the
# sources by paths relative to themselves, so a clone of the tree in another
# folder writes the same files and ccache still hits. Configuring again after
# a source changes regroups it (a new clash moves it).
function(velmora_group_tree_targets)
  if(NOT (VELMORA_CTAGS AND Python3_Interpreter_FOUND))
    return()
  endif()
  set(_dirs ${CMAKE_SOURCE_DIR})
  set(_targets)
  while(_dirs)
    list(POP_FRONT _dirs _d)
    get_property(_sub DIRECTORY ${_d} PROPERTY SUBDIRECTORIES)
    list(APPEND _dirs ${_sub})
    get_property(_t DIRECTORY ${_d} PROPERTY BUILDSYSTEM_TARGETS)
    list(APPEND _targets ${_t})
  endwhile()
  set(_jobs)
  set(_grouped_targets)
  set(_all_cand)
  foreach(_t IN LISTS _targets)
    get_target_property(_type ${_t} TYPE)
    if(NOT _type MATCHES "^(STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY|EXECUTABLE)$")
      continue()
    endif()
    get_target_property(_size ${_t} VELMORA_GROUP_SIZE)
    if(NOT _size)
      set(_size ${VELMORA_LIB_GROUP_SIZE})
    endif()
    if(_size LESS 2)
      continue()
    endif()
    get_target_property(_all ${_t} SOURCES)
    get_target_property(_dir ${_t} SOURCE_DIR)
    get_target_property(_bin ${_t} BINARY_DIR)
    set(_cand)
    set(_keep)
    set(_headers)
    foreach(_s IN LISTS _all)
      if(_s MATCHES "^\\$<")
        list(APPEND _keep "${_s}")
        continue()
      endif()
      get_filename_component(_abs "${_s}" ABSOLUTE BASE_DIR "${_dir}")
      if(_abs MATCHES "\\.(h|hpp)$")
        list(APPEND _headers "L ${_abs}")
      endif()
      set(_own FALSE)
      foreach(_p GENERATED COMPILE_DEFINITIONS COMPILE_OPTIONS COMPILE_FLAGS INCLUDE_DIRECTORIES SKIP_AUTOGEN
                 SKIP_AUTOMOC SKIP_UNITY_BUILD_INCLUSION)
        get_source_file_property(_v "${_s}" TARGET_DIRECTORY ${_t} ${_p})
        if(_v)
          set(_own TRUE)
        endif()
      endforeach()
      string(FIND "${_abs}" "${CMAKE_SOURCE_DIR}/" _in_tree)
      string(FIND "${_abs}" "${CMAKE_BINARY_DIR}/" _in_build)
      if(_abs MATCHES "\\.cpp$" AND NOT _own AND _in_tree EQUAL 0 AND NOT _in_build EQUAL 0)
        list(APPEND _cand "C ${_abs}")
        list(APPEND _all_cand "${_abs}")
      else()
        list(APPEND _keep "${_s}")
      endif()
    endforeach()
    list(LENGTH _cand _n)
    if(_n LESS 2)
      continue()
    endif()
    set(_keep_${_t} ${_keep})
    list(APPEND _grouped_targets ${_t})
    list(APPEND _jobs "T ${_t}" "O ${_bin}/groups/${_t}" "S ${_size}" ${_cand} ${_headers})
  endforeach()
  if(NOT _grouped_targets)
    return()
  endif()
  set(_dir ${CMAKE_BINARY_DIR}/groups)
  list(JOIN _jobs "\n" _text)
  file(WRITE ${_dir}/jobs.txt "${_text}\n")
  execute_process(
    COMMAND ${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/group_sources.py ${VELMORA_CTAGS}
            ${_dir}/jobs.txt ${_dir}/result.cmake
    RESULT_VARIABLE _rc ERROR_VARIABLE _err)
  if(NOT _rc EQUAL 0)
    message(FATAL_ERROR "Grouping the tree's sources failed: ${_err}")
  endif()
  include(${_dir}/result.cmake)
  foreach(_t IN LISTS _grouped_targets)
    set_property(TARGET ${_t} PROPERTY SOURCES ${VELMORA_GROUPED_${_t}} ${_keep_${_t}})
  endforeach()
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_all_cand})
endfunction()

# What every test's environment holds for the media layer: one GStreamer
# plug-in registry for all tests (with a private HOME each process would scan
# every plug-in again), never the machine's own sound server (a test that
# needs one starts its own and points PULSE_SERVER at it), and the test
# devices (the test-pattern camera, the test tone) asked for.
set(VELMORA_MEDIA_TEST_ENV
  "GST_REGISTRY=${CMAKE_BINARY_DIR}/testenv/gst-registry.bin"
  "PULSE_SERVER=unix:${CMAKE_BINARY_DIR}/testenv/no-sound-server"
  "VELMORA_TEST_DEVICES=1")

# _velmora_test_env(<program> <out-var>)
# Registers the fixture that empties the program's folder and returns in
# <out-var> the environment its tests run with.
function(_velmora_test_env program out)
  set(_dir ${CMAKE_BINARY_DIR}/testenv/${program})
  add_test(NAME ${program}_env
    COMMAND ${CMAKE_COMMAND} -DVELMORA_TEST_ENV_DIR=${_dir} -P ${CMAKE_SOURCE_DIR}/cmake/VelmoraTestEnv.cmake)
  set_tests_properties(${program}_env PROPERTIES FIXTURES_SETUP ${program}_env LABELS testenv TIMEOUT 60)
  set(${out}
    "HOME=${_dir}/home"
    "XDG_CONFIG_HOME=${_dir}/config"
    "XDG_DATA_HOME=${_dir}/data"
    "XDG_CACHE_HOME=${_dir}/cache"
    "XDG_RUNTIME_DIR=${_dir}/runtime"
    "TEST_TMPDIR=${_dir}/tmp"
    "TMPDIR=${_dir}/tmp"
    ${VELMORA_MEDIA_TEST_ENV}
    PARENT_SCOPE)
endfunction()

# velmora_xvfb_test(<target> <test name> <label> <seconds>)
# Registers a program that needs a real X display and GL (the browser engine)
# as one test run under xvfb-run (XVFB_RUN): its private home and XDG folders,
# a time-out of <seconds> scaled by the build's time factor, and no
# LeakSanitizer, whose tracer cannot stop the browser engine's threads (it
# crashes at exit); address and undefined-behaviour checks stay on.
function(velmora_xvfb_test target name label seconds)
  _velmora_test_env(${target} _env)
  add_test(NAME ${name} COMMAND ${XVFB_RUN} -a $<TARGET_FILE:${target}>)
  math(EXPR _timeout "${seconds} * ${VELMORA_TEST_TIME_FACTOR}")
  if(VELMORA_SANITIZE)
    list(APPEND _env "ASAN_OPTIONS=detect_leaks=0")
  endif()
  # One browser test at a time: two browser engines side by side on a
  # loaded machine outlast the waits for their pages.
  set_tests_properties(${name} PROPERTIES LABELS ${label} TIMEOUT ${_timeout}
    FIXTURES_REQUIRED ${target}_env ENVIRONMENT "${_env};VELMORA_PRIVATE_HOME=1" RESOURCE_LOCK velmora_browser)
endfunction()

# velmora_register_tests(<target> <label> [PER_CASE] [ENV <VAR=value>...])
# Registers a GoogleTest program's cases with CTest once it is linked: one
# test per suite, named <target>.<Suite>, with a time-out that grows with its
# cases, the program's private environment (plus ENV) and the fixture that
# makes its folders (cmake/VelmoraDiscoverTests.cmake). PER_CASE: one test
# per case, for programs whose cases each need a fresh process (the product
# keeps state for the program's life that a case must see unset).
function(velmora_register_tests target label)
  cmake_parse_arguments(ARG "PER_CASE" "" "ENV" ${ARGN})
  _velmora_test_env(${target} _env)
  set(_base ${CMAKE_CURRENT_BINARY_DIR}/${target})
  file(WRITE ${_base}_discover.cmake
    "set(PROGRAM [==[${target}]==])\n"
    "set(LABEL [==[${label}]==])\n"
    "set(TIMEOUT [==[${VELMORA_TEST_TIMEOUT}]==])\n"
    "set(FIXTURE [==[${target}_env]==])\n"
    "set(ENV_DIR [==[${CMAKE_BINARY_DIR}/testenv/${target}]==])\n"
    "set(WORKDIR [==[${CMAKE_CURRENT_BINARY_DIR}]==])\n"
    "set(PER_CASE [==[${ARG_PER_CASE}]==])\n"
    "set(EXTRA_ENV [==[${VELMORA_MEDIA_TEST_ENV};${ARG_ENV}]==])\n")
  # The script's hash is on the command line: a changed script re-lists
  # every program at the next build.
  set(_script ${CMAKE_SOURCE_DIR}/cmake/VelmoraDiscoverTests.cmake)
  file(MD5 ${_script} _hash)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${_script})
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND ${CMAKE_COMMAND} -DEXE=$<TARGET_FILE:${target}> -DOUT=${_base}_tests.cmake -DSCRIPT_MD5=${_hash}
            -DSETTINGS=${_base}_discover.cmake -P ${_script}
    VERBATIM)
  file(WRITE ${_base}_include.cmake
    "if(EXISTS \"${_base}_tests.cmake\")\n"
    "  include(\"${_base}_tests.cmake\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${_base}_include.cmake)
endfunction()

# velmora_test_module(<module> LIBS <targets...> [OWN_MAIN] [PER_CASE] [LABEL <label>] [ENV <VAR=value>...])
# Builds tests/<module>/*.cpp into test_<module> and registers every case with
# CTest under the label <module> (or LABEL). OWN_MAIN: the module brings its
# own main (a Qt application object), so gtest_main is not linked.
function(velmora_test_module module)
  cmake_parse_arguments(ARG "OWN_MAIN;PER_CASE" "LABEL" "LIBS;ENV" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${module}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  string(REPLACE "/" "_" _name ${module})
  if(NOT ARG_LABEL)
    set(ARG_LABEL ${module})
  endif()
  add_executable(test_${_name} ${_srcs})
  set_property(TARGET test_${_name} PROPERTY VELMORA_GROUP_SIZE ${VELMORA_TEST_GROUP_SIZE})
  target_link_libraries(test_${_name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock Threads::Threads)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(test_${_name} PRIVATE GTest::gtest_main)
  endif()
  target_include_directories(test_${_name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  set(_per_case)
  if(ARG_PER_CASE)
    set(_per_case PER_CASE)
  endif()
  velmora_register_tests(test_${_name} ${ARG_LABEL} ${_per_case} ENV ${ARG_ENV})
endfunction()

# velmora_bench_module(<module> LIBS <targets...>)
# Builds bench/<module>/*.cpp into bench_<module> (Google Benchmark).
function(velmora_bench_module module)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${module}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  string(REPLACE "/" "_" _name ${module})
  add_executable(bench_${_name} ${_srcs})
  set_property(TARGET bench_${_name} PROPERTY VELMORA_GROUP_SIZE ${VELMORA_TEST_GROUP_SIZE})
  target_link_libraries(bench_${_name} PRIVATE ${ARG_LIBS} benchmark::benchmark benchmark::benchmark_main Threads::Threads)
  target_include_directories(bench_${_name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  set_property(GLOBAL APPEND PROPERTY VELMORA_BENCHES bench_${_name})
endfunction()

# velmora_fuzz_module(<module> LIBS <targets...>)
# Every fuzz/<module>/*.cpp is one target fuzz_<file> defining
# LLVMFuzzerTestOneInput. With VELMORA_FUZZ (clang) it is a libFuzzer binary;
# otherwise it is linked with a replay driver and its corpus
# fuzz/corpus/<file>/ runs as a regression test.
function(velmora_fuzz_module module)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${module}/*.cpp)
  foreach(_src ${_srcs})
    get_filename_component(_stem ${_src} NAME_WE)
    set(_t fuzz_${_stem})
    set(_corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${_stem})
    if(VELMORA_FUZZ)
      add_executable(${_t} ${_src} ${CMAKE_CURRENT_SOURCE_DIR}/support/lsan_suppressions.cpp)
      target_compile_options(${_t} PRIVATE -fsanitize=fuzzer)
      target_link_options(${_t} PRIVATE -fsanitize=fuzzer)
    else()
      # The replay driver is the same for every target: compiled once.
      if(NOT TARGET velmora_fuzz_replay_main)
        add_library(velmora_fuzz_replay_main OBJECT ${CMAKE_CURRENT_SOURCE_DIR}/replay_main.cpp)
      endif()
      add_executable(${_t} ${_src} $<TARGET_OBJECTS:velmora_fuzz_replay_main>
                           ${CMAKE_CURRENT_SOURCE_DIR}/support/lsan_suppressions.cpp)
      if(VELMORA_TESTS)
        _velmora_test_env(${_t} _env)
        add_test(NAME ${_t}_corpus COMMAND ${_t} ${_corpus})
        set_tests_properties(${_t}_corpus PROPERTIES
          LABELS fuzz
          TIMEOUT ${VELMORA_TEST_TIMEOUT}
          FIXTURES_REQUIRED ${_t}_env
          ENVIRONMENT "${_env}")
      endif()
    endif()
    target_link_libraries(${_t} PRIVATE ${ARG_LIBS})
    target_include_directories(${_t} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    # One source and a one-line one: nothing to gain from grouping.
    set_property(TARGET ${_t} PROPERTY VELMORA_GROUP_SIZE 1)
    set_property(GLOBAL APPEND PROPERTY VELMORA_FUZZERS ${_t})
  endforeach()
endfunction()
