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

if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  # The fuzzers need coverage feedback from the code under test, not only from themselves.
  add_library(noterra_core_fuzz STATIC ${NOTERRA_PORTABLE_SOURCES} ${NOTERRA_NATIVE_SOURCES})
  target_include_directories(noterra_core_fuzz PUBLIC ${CMAKE_SOURCE_DIR})
  target_compile_options(noterra_core_fuzz PRIVATE -fsanitize=fuzzer-no-link
      -fsanitize-coverage-ignorelist=${CMAKE_SOURCE_DIR}/fuzz/coverage_ignore.txt)
  file(GLOB fuzzers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/fuzz/*.cpp)
  foreach(f ${fuzzers})
    get_filename_component(name ${f} NAME_WE)
    add_executable(${name} ${f})
    # The harness checks the code under test and is not explored itself: coverage feedback
    # from its own branches (and the library templates it uses) would only slow each run.
    target_compile_options(${name} PRIVATE -fsanitize=fuzzer-no-link
        -fsanitize-coverage-ignorelist=${CMAKE_SOURCE_DIR}/fuzz/coverage_ignore.txt)
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    target_link_libraries(${name} noterra_core_fuzz)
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
