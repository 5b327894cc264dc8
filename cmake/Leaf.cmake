# Helpers shared by the folders' CMakeLists.

# leaf_test(NAME SOURCES... LIBS lib...) adds a GoogleTest executable whose tests ctest runs.
# Value-parameterised tests keep gtest's own names (the case's name or its index): a value
# printed as bytes may hold a pointer, and ctest's names and numbers would change from build
# to build.
function(leaf_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${name} ${T_SOURCES} ${T_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE LEAF_SOURCE_DIR="${PROJECT_SOURCE_DIR}"
                                             LEAF_BINARY_DIR="${PROJECT_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 NO_PRETTY_VALUES PROPERTIES LABELS "${T_LABELS}")
endfunction()

# leaf_bench(NAME SOURCES... LIBS lib...) adds a Google Benchmark executable.
function(leaf_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES} ${B_UNPARSED_ARGUMENTS})
  target_link_libraries(${name} PRIVATE ${B_LIBS} leaf_bench_support benchmark::benchmark)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bench)
  set_property(GLOBAL APPEND PROPERTY LEAF_BENCHMARKS ${name})
endfunction()

# leaf_fuzz(NAME SOURCE CORPUS_DIR LIBS lib...): a libFuzzer target when LEAF_FUZZ is on;
# otherwise a corpus runner that feeds every file of the corpus through the same entry point,
# run by ctest so that malformed inputs are checked on every test run. Both run under a memory
# limit: no single allocation may exceed LEAF_FUZZ_MALLOC_LIMIT_MB, as a reader must check a
# size read from its input before it allocates for it.
set(LEAF_FUZZ_MALLOC_LIMIT_MB 64 CACHE STRING "Largest single allocation a fuzz input may cause, in MiB")
function(leaf_fuzz name)
  cmake_parse_arguments(F "" "SOURCE;CORPUS" "LIBS" ${ARGN})
  set(limit -malloc_limit_mb=${LEAF_FUZZ_MALLOC_LIMIT_MB})
  if(LEAF_FUZZ)
    add_executable(${name} ${F_SOURCE})
    target_link_libraries(${name} PRIVATE ${F_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    # The corpus alone, once (-runs=0), with the same limit as a fuzzing run should use.
    add_test(NAME ${name}_corpus COMMAND ${name} -runs=0 ${limit} -rss_limit_mb=2048 ${F_CORPUS})
  elseif(LEAF_TESTS)
    add_executable(${name}_corpus ${F_SOURCE} ${PROJECT_SOURCE_DIR}/tests/support/CorpusRunner.cpp)
    target_link_libraries(${name}_corpus PRIVATE ${F_LIBS})
    add_test(NAME ${name}_corpus COMMAND ${name}_corpus ${limit} ${F_CORPUS})
    if(LEAF_SANITIZE)
      set_tests_properties(${name}_corpus PROPERTIES ENVIRONMENT
        "ASAN_OPTIONS=max_allocation_size_mb=${LEAF_FUZZ_MALLOC_LIMIT_MB}:allocator_may_return_null=0")
    endif()
  endif()
endfunction()

# leaf_add_folders(folder...): adds the subfolders named, in that order. A folder that is
# missing stops the configure: nothing the build needs is skipped silently.
macro(leaf_add_folders)
  foreach(_leaf_folder ${ARGN})
    if(NOT EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${_leaf_folder}/CMakeLists.txt)
      file(RELATIVE_PATH _leaf_missing ${PROJECT_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR}/${_leaf_folder})
      message(FATAL_ERROR "The folder ${_leaf_missing}/ (or its CMakeLists.txt) is missing; the build needs it.")
    endif()
    add_subdirectory(${_leaf_folder})
  endforeach()
endmacro()
