# Win32 build: NOTERRA.EXE, the core tests and the GUI tests (run through Wine when
# cross-compiling), and the probe that end-to-end tests run beside the program.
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
  add_test(NAME core_tests_wine COMMAND core_tests)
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
    set(fault_operations Esc Exit Destroy PageStep DailyScan)
    set(fault_filters)
    foreach(operation ${fault_operations})
      foreach(failures Once Lasting)
        set(filter Each/FaultInjection.EveryFailurePoint/${operation}_${failures})
        list(APPEND fault_filters ${filter})
        add_test(NAME gui_fault_injection_${operation}_${failures}_wine COMMAND gui_tests --gtest_filter=${filter})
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
    add_test(NAME gui_editor_loads_wine COMMAND gui_tests --gtest_filter=${editor_loads_filter})
    set_tests_properties(gui_editor_loads_wine PROPERTIES RUN_SERIAL TRUE
      ENVIRONMENT NOTERRA_TEST_ENTRY=gui_editor_loads)
    list(JOIN fault_filters ":" fault_filter_list)
    add_test(NAME gui_tests_wine COMMAND gui_tests --gtest_filter=-${fault_filter_list}:${editor_loads_filter})
    set_tests_properties(gui_tests_wine PROPERTIES RUN_SERIAL TRUE
      ENVIRONMENT NOTERRA_TEST_ENTRY=gui_tests)
  endif()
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
add_executable(floor_notes WIN32 ${CMAKE_SOURCE_DIR}/bench/floor_notes/floor_notes.cpp)
target_link_libraries(floor_notes user32 gdi32)
noterra_strip_release(floor_notes)

# How often start-up reads each file, printed per store; it runs the real start-up in its own
# process as the GUI tests do, with their support code.
add_executable(startup_reads ${CMAKE_SOURCE_DIR}/bench/startup_reads/startup_reads.cpp
  ${CMAKE_SOURCE_DIR}/tests/gui/gui_support.cpp $<TARGET_OBJECTS:noterra_resources>)
target_link_libraries(startup_reads noterra_app shell32)

# The benches' agent inside the prefix: launch timings with WaitForInputIdle, scripted saves.
add_executable(launcher ${CMAKE_SOURCE_DIR}/bench/launcher/launcher.cpp)
target_link_libraries(launcher user32)

# Page-save timing under Wine (no Google Benchmark for mingw): the store's save against its
# floor, printed as medians and their ratio.
add_executable(save_timing ${CMAKE_SOURCE_DIR}/bench/save_timing.cpp)
target_link_libraries(save_timing noterra_core)
