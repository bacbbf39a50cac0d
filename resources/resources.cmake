# The program's resources as an OBJECT library, linked into NOTERRA.EXE and the GUI tests.
# The icons are drawn at build time from the text pixel maps beside this file, so editing a
# map or the drawing script rebuilds the icons and the resource script that embeds them.
set(NOTERRA_ICON_NAMES MYICON VIDE MYICONV VIDEV MYICONB VIDEB MYICONR VIDER ABOUTICON)
set(NOTERRA_ICON_DIR ${CMAKE_BINARY_DIR}/icons)
set(NOTERRA_ICON_MAPS
  ${CMAKE_SOURCE_DIR}/resources/icons/pad.txt
  ${CMAKE_SOURCE_DIR}/resources/icons/mark.txt)
set(NOTERRA_ICON_SCRIPT ${CMAKE_SOURCE_DIR}/scripts/make_icons.py)

set(NOTERRA_ICON_FILES)
foreach(name ${NOTERRA_ICON_NAMES})
  list(APPEND NOTERRA_ICON_FILES ${NOTERRA_ICON_DIR}/${name}.ico)
endforeach()

find_package(Python3 REQUIRED COMPONENTS Interpreter)
add_custom_command(
  OUTPUT ${NOTERRA_ICON_FILES}
  COMMAND Python3::Interpreter ${NOTERRA_ICON_SCRIPT} --out ${NOTERRA_ICON_DIR} ${NOTERRA_ICON_MAPS}
  DEPENDS ${NOTERRA_ICON_SCRIPT} ${NOTERRA_ICON_MAPS}
  COMMENT "Drawing the note icons"
  VERBATIM)

set(NOTERRA_RC ${CMAKE_SOURCE_DIR}/resources/noterra.rc)
set_source_files_properties(${NOTERRA_RC} PROPERTIES
  OBJECT_DEPENDS "${NOTERRA_ICON_FILES};${CMAKE_SOURCE_DIR}/resources/ids.h")
# The .ico files are listed as sources too, so every generator runs the drawing step first.
add_library(noterra_resources OBJECT ${NOTERRA_RC} ${NOTERRA_ICON_FILES})
target_include_directories(noterra_resources PRIVATE ${CMAKE_SOURCE_DIR}/resources ${NOTERRA_ICON_DIR})
