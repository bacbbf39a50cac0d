# Native host build: the portable core against our own KERNEL32 layer, with AddressSanitizer
# and UBSan on every target; libFuzzer targets and benchmarks when clang and the library exist.
option(NOTERRA_SANITIZE "Build with AddressSanitizer and UBSan" ON)
if(NOTERRA_SANITIZE)
  add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=all)
  add_link_options(-fsanitize=address,undefined)
endif()
add_compile_options(-Wall -Wextra)

add_library(noterra_core STATIC ${NOTERRA_PORTABLE_SOURCES} ${NOTERRA_NATIVE_SOURCES})
target_include_directories(noterra_core PUBLIC ${CMAKE_SOURCE_DIR})

set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${NOTERRA_GTEST_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

file(GLOB core_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/core/*.cpp)
add_executable(core_tests ${core_tests})
target_link_libraries(core_tests noterra_core GTest::gtest_main)
gtest_discover_tests(core_tests DISCOVERY_TIMEOUT 60)
# Once more on the in-memory file set the fuzzers work in, so that it keeps every contract
# the store relies on from the host's files.
gtest_discover_tests(core_tests TEST_PREFIX "memory_files." DISCOVERY_TIMEOUT 60
    PROPERTIES ENVIRONMENT NOTERRA_MEMORY_FILES=1)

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
  # The settings stand-in is built three ways. profile_read_fuzz explores the stand-in
  # itself, every comparison traced. settings_section_fuzz checks the store's section reads
  # against it: its branches still count as coverage, but its comparisons go untraced, as
  # the store parses the same lines and its own traced comparisons lead the fuzzer there
  # (tracing both took a third of each execution). The side-file fuzzers never reach past
  # its "no such file".
  set(profile_source ${CMAKE_SOURCE_DIR}/platform/profile_native.cpp)
  set(core_sources ${NOTERRA_PORTABLE_SOURCES} ${NOTERRA_NATIVE_SOURCES})
  list(REMOVE_ITEM core_sources ${profile_source})
  # The file stand-ins under the store are neither explored nor checked here: the core
  # tests run them under both sanitizers, on the host's files and on the memory set. Built
  # plain, they give the side-file reader and writer fuzzers a fifth to a third more speed,
  # and every byte they copy into the store's buffers still passes ASan's checked memcpy.
  set(file_sources ${CMAKE_SOURCE_DIR}/platform/kernel32_native.cpp
      ${CMAKE_SOURCE_DIR}/platform/host_files_native.cpp
      ${CMAKE_SOURCE_DIR}/platform/memory_files_native.cpp
      ${CMAKE_SOURCE_DIR}/platform/fault_injection_native.cpp)
  list(REMOVE_ITEM core_sources ${file_sources})
  add_library(noterra_files_fuzz OBJECT ${file_sources})
  target_include_directories(noterra_files_fuzz PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(noterra_files_fuzz PRIVATE -fno-sanitize=address,undefined)
  list(APPEND core_sources $<TARGET_OBJECTS:noterra_files_fuzz>)
  add_library(noterra_core_fuzz STATIC ${core_sources})
  target_include_directories(noterra_core_fuzz PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(noterra_core_fuzz PRIVATE ${fuzz_traced})
  add_library(noterra_profile_fuzz OBJECT ${profile_source})
  target_include_directories(noterra_profile_fuzz PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(noterra_profile_fuzz PRIVATE ${fuzz_traced})
  add_library(noterra_profile_edges OBJECT ${profile_source})
  target_include_directories(noterra_profile_edges PRIVATE ${CMAKE_SOURCE_DIR})
  target_compile_options(noterra_profile_edges PRIVATE ${fuzz_traced}
      -fno-sanitize-coverage=trace-cmp)
  add_library(noterra_profile_untraced OBJECT ${profile_source})
  target_include_directories(noterra_profile_untraced PRIVATE ${CMAKE_SOURCE_DIR})
  file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*.cpp)
  foreach(f ${fuzzers})
    get_filename_component(name ${f} NAME_WE)
    if(name STREQUAL profile_read_fuzz)
      set(profile_objects $<TARGET_OBJECTS:noterra_profile_fuzz>)
    elseif(name STREQUAL settings_section_fuzz)
      set(profile_objects $<TARGET_OBJECTS:noterra_profile_edges>)
    else()
      set(profile_objects $<TARGET_OBJECTS:noterra_profile_untraced>)
    endif()
    add_executable(${name} ${f} ${profile_objects})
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
