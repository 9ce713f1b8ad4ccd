# tarvine_add_module(<target> OUTPUT <name.dll> [DIR <folder>] SOURCES ...)
# A module is a shared library named as the script names it (fx/<name>.dll);
# it sees the SDK headers and the platform library, never the host.
function(tarvine_add_module target)
  cmake_parse_arguments(M "" "OUTPUT;DIR" "SOURCES;LIBS" ${ARGN})
  if(NOT M_DIR)
    set(M_DIR ${TARVINE_MODULE_DIR})
  endif()
  if(NOT M_OUTPUT)
    set(M_OUTPUT ${target}.dll)
  endif()
  add_library(${target} MODULE ${M_SOURCES})
  target_link_libraries(${target} PRIVATE tarvine_sdk tarvine_platform tarvine_portable ${M_LIBS})
  string(REGEX REPLACE "\\.[^.]*$" "" base ${M_OUTPUT})
  string(REGEX MATCH "\\.[^.]*$" suffix ${M_OUTPUT})
  # A module in a run folder's fx/ finds the platform library one folder up;
  # CMake adds the build tree's place of it, relative to $ORIGIN as well.
  set_target_properties(${target} PROPERTIES
    PREFIX "" OUTPUT_NAME ${base} SUFFIX "${suffix}"
    LIBRARY_OUTPUT_DIRECTORY ${M_DIR}
    INSTALL_RPATH "$ORIGIN;$ORIGIN/.." BUILD_WITH_INSTALL_RPATH ON
    CXX_VISIBILITY_PRESET hidden)
  # The driver and the effect library (modules/) are installed and make up the demo target.
  if(TARVINE_LIBRARY_MODULE)
    set_property(GLOBAL APPEND PROPERTY TARVINE_LIBRARY_MODULES ${target})
  endif()
endfunction()

# tarvine_add_test(<target> SOURCES ... [LIBS ...] [ENV ...])
# One GoogleTest binary; its cases are registered with CTest one by one.
function(tarvine_add_test target)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;ENV" ${ARGN})
  add_executable(${target} ${T_SOURCES})
  target_link_libraries(${target} PRIVATE GTest::gtest GTest::gtest_main ${T_LIBS})
  # Tests may reach the platform's test hooks (common/testing.h) and the shared test helpers.
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/platform ${CMAKE_SOURCE_DIR}/tests)
  set_target_properties(${target} PROPERTIES
    RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    BUILD_RPATH "${CMAKE_BINARY_DIR}")
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  # The test environment goes on each test's command line through env(1):
  # a list-valued ENVIRONMENT property does not survive test discovery.
  set(runner "env;${TARVINE_TEST_ENV};${T_ENV}")
  if(TARVINE_SANITIZE)
    list(APPEND runner sh ${CMAKE_SOURCE_DIR}/tests/support/run-sanitized.sh)
  endif()
  set_target_properties(${target} PROPERTIES CROSSCOMPILING_EMULATOR "${runner}")
  gtest_discover_tests(${target}
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/tests
    PROPERTIES TIMEOUT ${T_TIMEOUT})
endfunction()

# tarvine_add_fuzz_test(<target> TEST <name> SECONDS <n> CORPUS <seeds> SOURCES ... [LIBS ...] [INCLUDES ...])
# A libFuzzer target with the code under test compiled in, so that it carries
# the coverage instrumentation, run by CTest for a bounded time from the seeds
# in the tree. New inputs and crash artifacts go to the build folder only.
function(tarvine_add_fuzz_test target)
  cmake_parse_arguments(F "" "TEST;SECONDS;CORPUS" "SOURCES;LIBS;INCLUDES" ${ARGN})
  add_executable(${target} ${F_SOURCES})
  target_include_directories(${target} PRIVATE ${CMAKE_SOURCE_DIR}/include ${CMAKE_SOURCE_DIR}/platform ${F_INCLUDES})
  target_compile_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_options(${target} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${target} PRIVATE ${F_LIBS})
  set_target_properties(${target} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/tests)
  set(work ${CMAKE_BINARY_DIR}/tests/fuzz/${target})
  file(MAKE_DIRECTORY ${work}/corpus ${work}/artifacts)
  add_test(NAME ${F_TEST}
    COMMAND ${target} -max_total_time=${F_SECONDS} -timeout=5 -rss_limit_mb=2048
            -artifact_prefix=${work}/artifacts/ ${work}/corpus ${F_CORPUS}
    WORKING_DIRECTORY ${work})
  math(EXPR limit "${F_SECONDS} * 4 + 30")
  set_tests_properties(${F_TEST} PROPERTIES TIMEOUT ${limit} ENVIRONMENT "${TARVINE_TEST_ENV}")
endfunction()
