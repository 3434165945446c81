# Helpers shared by every folder's CMakeLists.txt.

set(BRIMVALE_SHARED_DATA "${CMAKE_SOURCE_DIR}/../shared/data" CACHE PATH "Folder of the real test data")

# The time limit of every test made by brimvale_test and brimvale_fuzz is multiplied by
# BRIMVALE_TIMEOUT_SCALE. The limits given are for the plain build on an idle machine; the
# sanitizer build runs several times slower and starts at 4. A smaller or busier machine
# sets the variable of that name in the environment when it configures
# (BRIMVALE_TIMEOUT_SCALE=8 scripts/setup.sh test).
if(BRIMVALE_SANITIZE)
  set(brimvale_default_timeout_scale 4)
else()
  set(brimvale_default_timeout_scale 1)
endif()
set(BRIMVALE_TIMEOUT_SCALE ${brimvale_default_timeout_scale} CACHE STRING "Factor of every test's time limit")
set(brimvale_timeout_scale "${BRIMVALE_TIMEOUT_SCALE}")
if(DEFINED ENV{BRIMVALE_TIMEOUT_SCALE})
  set(brimvale_timeout_scale "$ENV{BRIMVALE_TIMEOUT_SCALE}")
endif()
if(NOT brimvale_timeout_scale MATCHES "^[1-9][0-9]*$")
  message(FATAL_ERROR "BRIMVALE_TIMEOUT_SCALE must be a whole number from 1 up, not '${brimvale_timeout_scale}'")
endif()
set(BRIMVALE_TIMEOUT_SCALE "${brimvale_timeout_scale}" CACHE STRING "Factor of every test's time limit" FORCE)

# brimvale_set_timeout(<test> <seconds>): the test's limit, scaled as above. Every test's
# limit is set through it, those of tests added by add_test too.
function(brimvale_set_timeout test seconds)
  math(EXPR scaled "${seconds} * ${BRIMVALE_TIMEOUT_SCALE}")
  set_tests_properties(${test} PROPERTIES TIMEOUT ${scaled})
endfunction()

# brimvale_library(<target> SOURCES ... [DEPS ...] [QT])
# One static library per folder. Headers are included as "folder/file.h" from the root.
function(brimvale_library target)
  cmake_parse_arguments(A "QT" "" "SOURCES;DEPS" ${ARGN})
  if(A_QT AND NOT BRIMVALE_WITH_UI)
    return()
  endif()
  if(NOT A_SOURCES)
    # A folder whose first sources have not landed yet still names a target.
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
    target_link_libraries(${target} INTERFACE ${A_DEPS})
    return()
  endif()
  add_library(${target} STATIC ${A_SOURCES})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_link_libraries(${target} PUBLIC ${A_DEPS})
  # The sanitizer build makes a window library only when a test it runs needs it.
  if(A_QT AND BRIMVALE_SANITIZE)
    set_target_properties(${target} PROPERTIES EXCLUDE_FROM_ALL ON)
  endif()
endfunction()

# brimvale_test(<name> SOURCES ... [DEPS ...] [SANITIZE] [QT] [LABELS ...] [TIMEOUT s]
#               [LAUNCHER command ...])
# A GoogleTest executable registered with CTest. In the sanitizer build only tests
# marked SANITIZE are built; QT tests need the window layer. A LAUNCHER runs the test
# program (its path appended); its exit code 77 is a skip.
function(brimvale_test name)
  cmake_parse_arguments(A "SANITIZE;QT" "TIMEOUT" "SOURCES;DEPS;LABELS;LAUNCHER" ${ARGN})
  if(BRIMVALE_SANITIZE AND NOT A_SANITIZE)
    return()
  endif()
  if(A_QT AND NOT BRIMVALE_WITH_UI)
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  if(A_QT)
    target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest)
  else()
    target_link_libraries(${name} PRIVATE ${A_DEPS} GTest::gtest GTest::gtest_main)
  endif()
  target_compile_definitions(${name} PRIVATE
    BRIMVALE_SHARED_DATA="${BRIMVALE_SHARED_DATA}"
    BRIMVALE_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    BRIMVALE_BINARY_DIR="${CMAKE_BINARY_DIR}")
  add_test(NAME ${name} COMMAND ${A_LAUNCHER} $<TARGET_FILE:${name}> WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR})
  if(A_LAUNCHER)
    set_tests_properties(${name} PROPERTIES SKIP_RETURN_CODE 77)
  endif()
  if(NOT A_TIMEOUT)
    set(A_TIMEOUT 600)
  endif()
  set_tests_properties(${name} PROPERTIES LABELS "${A_LABELS}")
  brimvale_set_timeout(${name} ${A_TIMEOUT})
endfunction()

# brimvale_fuzz(<name> SOURCES ... [DEPS ...] [CORPUS dir ...] [SECONDS n])
# A libFuzzer target, built only in the clang sanitizer build. It runs as a test for a
# bounded time on its seed corpus (copied to a scratch folder so the tree stays clean),
# with a temporary folder of its own as TMPDIR that is removed when the run ends.
function(brimvale_fuzz name)
  cmake_parse_arguments(A "" "SECONDS" "SOURCES;DEPS;CORPUS" ${ARGN})
  if(NOT BRIMVALE_SANITIZE OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    return()
  endif()
  add_executable(${name} ${A_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR} ${CMAKE_BINARY_DIR}/generated)
  target_compile_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
  target_link_libraries(${name} PRIVATE ${A_DEPS})
  if(NOT A_SECONDS)
    set(A_SECONDS 20)
  endif()
  set(work ${CMAKE_CURRENT_BINARY_DIR}/${name}.corpus)
  set(tmp ${CMAKE_CURRENT_BINARY_DIR}/${name}.tmp)
  # Every seed folder given (one may be absent) is copied into the working corpus.
  set(seeds "")
  foreach(seed ${A_CORPUS})
    string(APPEND seeds " && { cp -r '${seed}'/. '${work}'/ 2>/dev/null || true; }")
  endforeach()
  add_test(NAME ${name}
    COMMAND ${CMAKE_COMMAND} -E env bash -c
      "rm -rf '${work}' '${tmp}' && mkdir -p '${work}' '${tmp}'${seeds} && TMPDIR='${tmp}' '$<TARGET_FILE:${name}>' -max_total_time=${A_SECONDS} -timeout=10 -rss_limit_mb=2048 -print_final_stats=0 '${work}'; status=$?; rm -rf '${tmp}'; exit $status")
  set_tests_properties(${name} PROPERTIES LABELS "fuzz")
  brimvale_set_timeout(${name} 300)
endfunction()
