# Win32 build: NOTERRA.EXE, the core tests and the GUI tests (run through Wine when
# cross-compiling), and the probe that the end-to-end tests and the benches run beside the
# program.
enable_language(RC)
add_compile_definitions(_WIN32_WINNT=0x0501 WINVER=0x0501)
if(MSVC)
  add_compile_options(/W3)
  add_compile_definitions(_CRT_SECURE_NO_WARNINGS)
else()
  add_compile_options(-Wall -Wextra)
endif()

# shell32 is not among them: the program loads it on first use (platform/shell_notify.h).
set(NOTERRA_WIN_LIBS user32 gdi32 kernel32)

add_library(noterra_core STATIC ${NOTERRA_PORTABLE_SOURCES})
target_include_directories(noterra_core PUBLIC ${CMAKE_SOURCE_DIR})

add_library(noterra_app STATIC ${NOTERRA_WIN_SOURCES})
target_include_directories(noterra_app PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(noterra_app PUBLIC noterra_core ${NOTERRA_WIN_LIBS})

# The program throws nothing and uses none of the C++ library's code: without exceptions it
# carries no unwinding tables, and links neither the library nor its runtime support. Wine
# makes the whole image resident at start, so every kilobyte of it is memory the notes hold:
# the window code, whose time is the system's, is built for size, and the store, whose loops
# walk whole pages, at the usual -O2 rather than a release's -O3, which unrolls them at a
# fifth more of the image for nothing the bench can see.
if(NOT MSVC)
  foreach(target noterra_core noterra_app)
    target_compile_options(${target} PRIVATE -fno-exceptions -fno-asynchronous-unwind-tables)
  endforeach()
  target_compile_options(noterra_core PRIVATE $<$<CONFIG:Release>:-O2>)
  target_compile_options(noterra_app PRIVATE $<$<CONFIG:Release>:-Os>)
endif()

include(${CMAKE_SOURCE_DIR}/resources/resources.cmake)   # defines noterra_resources (OBJECT)

add_executable(noterra WIN32 ${CMAKE_SOURCE_DIR}/app/main_win.cpp $<TARGET_OBJECTS:noterra_resources>)
target_link_libraries(noterra noterra_app)
set_target_properties(noterra PROPERTIES OUTPUT_NAME NOTERRA SUFFIX ".EXE")
# A release program carries no symbols: the loader maps every section of the image at start,
# the debug information of the static runtime included, which would double the image.
# (MSVC keeps them apart in a PDB anyway.)
function(noterra_strip_release target)
  if(NOT MSVC)
    target_link_options(${target} PRIVATE $<$<CONFIG:Release,MinSizeRel>:-s>)
  endif()
endfunction()
noterra_strip_release(noterra)

# Ends the program as a log-off does; the start script runs it when it is told to stop.
add_executable(noterra_end WIN32 ${CMAKE_SOURCE_DIR}/app/end_session/end_session_win.cpp)
target_link_libraries(noterra_end user32)
set_target_properties(noterra_end PROPERTIES OUTPUT_NAME NOTERRA_END SUFFIX ".EXE")
noterra_strip_release(noterra_end)

# Under Wine every test entry runs on the display and in the prefix of three CTest fixtures:
# an Xvfb, the prefix template (built once, kept beside the build folder) and a fresh prefix
# with its virtual desktop and taskbar (scripts/ctest_wine.sh). On Windows itself an entry is
# the test program alone.
if(CMAKE_CROSSCOMPILING)
  get_filename_component(noterra_build_root ${CMAKE_BINARY_DIR} DIRECTORY)
  set(NOTERRA_WINE_TEMPLATE ${noterra_build_root}/wine-template CACHE PATH
    "The Wine prefix template the test prefixes are copied from")
  set(ctest_wine ${CMAKE_SOURCE_DIR}/scripts/ctest_wine.sh)
  set(wine_state ${CMAKE_BINARY_DIR}/test-run/wine)
  add_test(NAME wine_xvfb_start COMMAND ${ctest_wine} xvfb-start ${wine_state})
  add_test(NAME wine_xvfb_stop COMMAND ${ctest_wine} xvfb-stop ${wine_state})
  set_tests_properties(wine_xvfb_start PROPERTIES FIXTURES_SETUP wine_xvfb TIMEOUT 60)
  set_tests_properties(wine_xvfb_stop PROPERTIES FIXTURES_CLEANUP wine_xvfb TIMEOUT 60)
  # A first build of the template boots a whole prefix.
  add_test(NAME wine_template COMMAND ${ctest_wine} template ${NOTERRA_WINE_TEMPLATE}
    ${CMAKE_BINARY_DIR}/test-run/pytest)
  set_tests_properties(wine_template PROPERTIES FIXTURES_SETUP wine_template TIMEOUT 900)
  add_test(NAME wine_desktop_start COMMAND ${ctest_wine} desktop-start ${wine_state}
    ${NOTERRA_WINE_TEMPLATE} $<TARGET_FILE:probe>)
  add_test(NAME wine_desktop_stop COMMAND ${ctest_wine} desktop-stop ${wine_state})
  set_tests_properties(wine_desktop_start PROPERTIES FIXTURES_SETUP wine_desktop
    FIXTURES_REQUIRED "wine_xvfb;wine_template" TIMEOUT 240)
  # Required too, so that the display goes only after the prefix's programs have.
  set_tests_properties(wine_desktop_stop PROPERTIES FIXTURES_CLEANUP wine_desktop
    FIXTURES_REQUIRED wine_xvfb TIMEOUT 60)
endif()

# noterra_wine_test(NAME TARGET ARGS...): an entry of the tier under Wine (label "wine").
function(noterra_wine_test name target)
  if(CMAKE_CROSSCOMPILING)
    add_test(NAME ${name} COMMAND ${ctest_wine} run ${wine_state} wine $<TARGET_FILE:${target}> ${ARGN})
    # The slowest, the editor loads, took 174 s on two busy cores.
    set_tests_properties(${name} PROPERTIES FIXTURES_REQUIRED wine_desktop LABELS wine TIMEOUT 600)
  else()
    add_test(NAME ${name} COMMAND ${target} ${ARGN})
  endif()
endfunction()

# Without the GoogleTest sources, as on a plain Windows machine, the program still builds,
# only the tests do not.
if(EXISTS ${NOTERRA_GTEST_DIR}/CMakeLists.txt)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  set(gtest_disable_pthreads OFF CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  add_subdirectory(${NOTERRA_GTEST_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

  # Tests are registered one executable each: discovering test names through Wine would cost a
  # Wine start per executable at build time for nothing.
  file(GLOB core_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/core/*.cpp)
  add_executable(core_tests ${core_tests})
  target_link_libraries(core_tests noterra_core GTest::gtest_main)
  noterra_wine_test(core_tests_wine core_tests)
  # Its store tests list the day folders of the backups in the Windows folder, where the GUI
  # tests' stores make theirs.
  set_tests_properties(core_tests_wine PROPERTIES RUN_SERIAL TRUE)

  file(GLOB gui_tests CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/gui/*.cpp)
  if(gui_tests)
    add_executable(gui_tests WIN32 ${gui_tests} $<TARGET_OBJECTS:noterra_resources>)
    # The tests ask the shell directly which icons it holds.
    target_link_libraries(gui_tests noterra_app GTest::gtest shell32)
    if(NOT MSVC)
      target_link_options(gui_tests PRIVATE -mconsole)
    endif()
    # The failure points of each note operation, once and lasting, are an entry each
    # (tests/gui/fault_injection_test.cpp holds the table), so that they run side by side.
    # Each starts the program hundreds of times; none needs the keyboard focus, and each sees
    # only its own process's notes and files.
    set(fault_operations Esc Exit Destroy PageStep IdleSave DailyScan)
    set(fault_filters)
    foreach(operation ${fault_operations})
      foreach(failures Once Lasting)
        set(filter Each/FaultInjection.EveryFailurePoint/${operation}_${failures})
        list(APPEND fault_filters ${filter})
        noterra_wine_test(gui_fault_injection_${operation}_${failures}_wine gui_tests --gtest_filter=${filter})
        set_tests_properties(gui_fault_injection_${operation}_${failures}_wine PROPERTIES
          ENVIRONMENT NOTERRA_TEST_ENTRY=gui_fault_injection_${operation}_${failures})
      endforeach()
    endforeach()
    # Destroy answers a question box. With other test programs bringing up their notes beside
    # it, about one run in thirty stopped for good as the box came up (unpainted, the test's
    # answer never given); run alone, it has not been seen to. The two entries run alone.
    set_tests_properties(gui_fault_injection_Destroy_Once_wine gui_fault_injection_Destroy_Lasting_wine
      PROPERTIES RUN_SERIAL TRUE)
    # The other GUI tests type, click and wait for the focus, which a note another program
    # brings up would take: they run alone. A failure-point case missing from the list above
    # runs here rather than nowhere.
    # The long-page loads put pages of up to four million characters into Wine's editor, which
    # takes seconds each: an entry of their own keeps both well inside the time limit on a
    # small, busy machine.
    set(editor_loads_filter EditorLoads.*)
    noterra_wine_test(gui_editor_loads_wine gui_tests --gtest_filter=${editor_loads_filter})
    set_tests_properties(gui_editor_loads_wine PROPERTIES RUN_SERIAL TRUE
      ENVIRONMENT NOTERRA_TEST_ENTRY=gui_editor_loads)
    # What is typed in any script comes back under each of three code pages, which Wine takes
    # from the locale: the Western one, the Cyrillic one and the Japanese one, whose two-byte
    # characters may hold the byte of the stored line-end mark. Each clicks the caption and
    # opens the chooser, so they run alone.
    set(code_pages_filter CodePages.*:PrintCommandTest.CodePages*)
    foreach(code_page 1252:en_US 1251:ru_RU 932:ja_JP)
      string(REPLACE ":" ";" code_page ${code_page})
      list(GET code_page 0 number)
      list(GET code_page 1 locale)
      noterra_wine_test(gui_code_page_${number}_wine gui_tests --gtest_filter=${code_pages_filter})
      set_tests_properties(gui_code_page_${number}_wine PROPERTIES RUN_SERIAL TRUE
        ENVIRONMENT "LANG=${locale}.UTF-8;LC_ALL=${locale}.UTF-8;NOTERRA_TEST_ENTRY=gui_code_page_${number}")
    endforeach()
    list(JOIN fault_filters ":" fault_filter_list)
    noterra_wine_test(gui_tests_wine gui_tests --gtest_filter=-${fault_filter_list}:${editor_loads_filter}:${code_pages_filter})
    set_tests_properties(gui_tests_wine PROPERTIES RUN_SERIAL TRUE
      ENVIRONMENT NOTERRA_TEST_ENTRY=gui_tests)
  endif()

  # How often start-up reads each file, printed per store; it runs the real start-up in its
  # own process as the GUI tests do, with their support code (GoogleTest for its fixture).
  add_executable(startup_reads ${CMAKE_SOURCE_DIR}/bench/startup_reads/startup_reads.cpp
    ${CMAKE_SOURCE_DIR}/tests/gui/gui_support.cpp $<TARGET_OBJECTS:noterra_resources>)
  target_link_libraries(startup_reads noterra_app GTest::gtest shell32)
else()
  message(STATUS "No GoogleTest sources in ${NOTERRA_GTEST_DIR}: the tests are not built")
endif()

file(GLOB probe_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/probe/*.cpp)
if(probe_sources)
  add_executable(probe ${probe_sources})
  target_link_libraries(probe ${NOTERRA_WIN_LIBS})
endif()

# The floor the start-up bench compares the program with: a bare window and its EDIT child.
file(GLOB bare_window_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/bare_window/*.cpp)
if(bare_window_sources)
  add_executable(bare_window WIN32 ${bare_window_sources})
  target_link_libraries(bare_window user32 gdi32)
  noterra_strip_release(bare_window)   # as the program is: symbols it lacked would slow the floor
endif()

# The floor of the sizes bench: four note-shaped windows filled from the store, and a page step.
# It forms its names as the program does, without the C library's formatted printing, so that
# it carries no more runtime than the program.
add_executable(floor_notes WIN32 ${CMAKE_SOURCE_DIR}/bench/floor_notes/floor_notes.cpp
  ${CMAKE_SOURCE_DIR}/store/text_builder.cpp)
target_include_directories(floor_notes PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(floor_notes user32 gdi32)
noterra_strip_release(floor_notes)

# Page-save timing under Wine (no Google Benchmark for mingw): the store's save against its
# floor, printed as medians and their ratio.
add_executable(save_timing ${CMAKE_SOURCE_DIR}/bench/save_timing.cpp)
target_link_libraries(save_timing noterra_core)

# The end-to-end tier (label "e2e"): an entry per file of tests/e2e, pytest driving the real
# program from outside. Each entry starts displays and prefixes of its own (copied from the
# template), so no two share a desktop, a focus or a file, and they run side by side. On two
# busy cores (bench/busy_cores.sh) the slowest file took 76 s: a limit of 300 s each leaves
# room for a file to grow before it hangs the run.
if(CMAKE_CROSSCOMPILING)
  # Debian's, the one python3-pytest and python3-pil belong to.
  set(NOTERRA_PYTHON /usr/bin/python3 CACHE FILEPATH "Python that runs the end-to-end tests")
  set(e2e_env NOTERRA_EXE=$<TARGET_FILE:noterra> NOTERRA_PROBE=$<TARGET_FILE:probe>
    NOTERRA_BARE_WINDOW=$<TARGET_FILE:bare_window> NOTERRA_WINE_TEMPLATE=${NOTERRA_WINE_TEMPLATE}
    NOTERRA_BUILD_DIR=${noterra_build_root}
    # The harness starts its own displays; nothing may fall back to ~/.wine.
    DISPLAY= WINEPREFIX=${CMAKE_BINARY_DIR}/test-run/no-prefix)
  file(GLOB e2e_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/e2e/test_*.py)
  foreach(file ${e2e_files})
    get_filename_component(name ${file} NAME_WE)
    add_test(NAME e2e_${name} COMMAND ${NOTERRA_PYTHON} -m pytest -q -p no:cacheprovider
      --basetemp=${CMAKE_BINARY_DIR}/test-run/pytest/${name} tests/e2e/${name}.py
      WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
    # 5 is pytest's "no tests collected".
    set_tests_properties(e2e_${name} PROPERTIES LABELS e2e FIXTURES_REQUIRED wine_template
      ENVIRONMENT "${e2e_env}" SKIP_RETURN_CODE 5 TIMEOUT 300)
  endforeach()
  # One round of the start-up bench, a smoke run of it (bench/startup.sh measures).
  add_test(NAME e2e_startup_bench_smoke COMMAND ${NOTERRA_PYTHON} ${CMAKE_SOURCE_DIR}/bench/startup.py --runs 1
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(e2e_startup_bench_smoke PROPERTIES LABELS e2e FIXTURES_REQUIRED wine_template
    ENVIRONMENT "${e2e_env};NOTERRA_BENCH_DIR=${CMAKE_BINARY_DIR}/test-run/bench" TIMEOUT 300)
endif()
