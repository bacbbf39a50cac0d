# Native host build: the portable core against the tests' KERNEL32 stand-in
# (tests/support/kernel32_native), with AddressSanitizer and UBSan on every target; libFuzzer
# targets and benchmarks when clang and the library exist.
option(NOTERRA_SANITIZE "Build with AddressSanitizer and UBSan" ON)
if(NOTERRA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
add_compile_options(-Wall -Wextra)

# platform/kernel32.h finds the stand-in's declarations as <kernel32_native.h>, as it finds
# <windows.h> on Windows.
set(kernel32_native_dir ${CMAKE_SOURCE_DIR}/tests/support/kernel32_native)
file(GLOB kernel32_native_sources CONFIGURE_DEPENDS ${kernel32_native_dir}/*.cpp)
add_library(noterra_core STATIC ${NOTERRA_PORTABLE_SOURCES} ${kernel32_native_sources})
target_include_directories(noterra_core PUBLIC ${CMAKE_SOURCE_DIR} ${kernel32_native_dir})
# The idle save rewrites the side file on a worker thread.
find_package(Threads REQUIRED)
target_link_libraries(noterra_core PUBLIC Threads::Threads)

set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${NOTERRA_GTEST_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

file(GLOB core_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/core/*.cpp)
add_executable(core_tests ${core_tests})
target_link_libraries(core_tests noterra_core GTest::gtest_main)
gtest_discover_tests(core_tests DISCOVERY_TIMEOUT 60)

# Each fuzzer's CTest entry (label "fuzz") runs it for this long.
set(NOTERRA_FUZZ_SECONDS 20 CACHE STRING "Seconds of each fuzzer's test run")

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # The fuzzers need coverage feedback from the code under test, not only from themselves.
  set(fuzz_coverage -fsanitize=fuzzer-no-link
      -fsanitize-coverage-ignorelist=${CMAKE_SOURCE_DIR}/fuzz/coverage_ignore.txt)
  # In the code the fuzzers trace, UBSan's null and alignment checks go: the coverage
  # instrumentation traces their comparisons like the code's own, which took a tenth to a
  # quarter of most fuzzers' time and leads them nowhere. ASan still stops on a null access,
  # and the core tests keep both checks on every path they run.
  set(fuzz_traced ${fuzz_coverage} -fno-sanitize=null,alignment)
  # The fuzzers feed bytes to the store's readers and writers and to the stand-in's
  # private-profile parser, with no file call: the stand-in is built with the core, traced
  # alike, as profile_read_fuzz explores it.
  add_library(noterra_core_fuzz STATIC ${NOTERRA_PORTABLE_SOURCES} ${kernel32_native_sources})
  target_include_directories(noterra_core_fuzz PUBLIC ${CMAKE_SOURCE_DIR} ${kernel32_native_dir})
  target_link_libraries(noterra_core_fuzz PUBLIC Threads::Threads)
  target_compile_options(noterra_core_fuzz PRIVATE ${fuzz_traced})
  file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*.cpp)
  foreach(f ${fuzzers})
    get_filename_component(name ${f} NAME_WE)
    add_executable(${name} ${f})
    # The harness checks the code under test and is not explored itself: coverage feedback
    # from its own branches (and the library templates it uses) would only slow each run.
    target_compile_options(${name} PRIVATE ${fuzz_coverage})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} noterra_core_fuzz)
    # A short run each, side by side; bench/fuzz_scale.sh makes the long ones. The limit
    # leaves room for the start-up and the final merge on a small, busy machine.
    add_test(NAME fuzz_${name} COMMAND ${CMAKE_SOURCE_DIR}/scripts/fuzz_entry.sh ${CMAKE_SOURCE_DIR}
      ${name} $<TARGET_FILE:${name}> ${CMAKE_BINARY_DIR}/fuzz-run ${NOTERRA_FUZZ_SECONDS})
    math(EXPR fuzz_timeout "${NOTERRA_FUZZ_SECONDS} * 3 + 120")
    set_tests_properties(fuzz_${name} PROPERTIES LABELS fuzz TIMEOUT ${fuzz_timeout})
  endforeach()
endif()

find_package(benchmark QUIET)
if(benchmark_FOUND)
  file(GLOB benches CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*_bench.cpp)
  foreach(b ${benches})
    get_filename_component(name ${b} NAME_WE)
    add_executable(${name} ${b})
    target_link_libraries(${name} noterra_core benchmark::benchmark)
  endforeach()
endif()
