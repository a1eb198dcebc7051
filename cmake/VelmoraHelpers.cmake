# Small helpers so that each module's tests, benchmarks and fuzz targets are
# declared the same way. Sources are globbed per folder: adding a file to a
# module's test folder needs no edit elsewhere.

# velmora_test_module(<module> LIBS <targets...> [QT])
# Builds tests/<module>/*.cpp into test_<module> and registers every case with
# CTest under the label <module>.
function(velmora_test_module module)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB _srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${module}/*.cpp)
  if(NOT _srcs)
    return()
  endif()
  string(REPLACE "/" "_" _name ${module})
  add_executable(test_${_name} ${_srcs})
  target_link_libraries(test_${_name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_include_directories(test_${_name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_compile_definitions(test_${_name} PRIVATE
    VELMORA_TEST_DATA_DIR="${CMAKE_SOURCE_DIR}/tests/data"
    VELMORA_BIN_DIR="${VELMORA_BIN_DIR}")
  gtest_discover_tests(test_${_name}
    PROPERTIES LABELS ${module}
    DISCOVERY_TIMEOUT 60)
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
      add_executable(${_t} ${_src})
      target_compile_options(${_t} PRIVATE -fsanitize=fuzzer)
      target_link_options(${_t} PRIVATE -fsanitize=fuzzer)
    else()
      add_executable(${_t} ${_src} ${CMAKE_CURRENT_SOURCE_DIR}/replay_main.cpp)
      if(VELMORA_TESTS)
        add_test(NAME ${_t}_corpus COMMAND ${_t} ${_corpus})
        set_tests_properties(${_t}_corpus PROPERTIES LABELS fuzz)
      endif()
    endif()
    target_link_libraries(${_t} PRIVATE ${ARG_LIBS})
    target_include_directories(${_t} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
    set_property(GLOBAL APPEND PROPERTY VELMORA_FUZZERS ${_t})
  endforeach()
endfunction()
