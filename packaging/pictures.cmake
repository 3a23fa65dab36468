# The tools' pictures are kept as readable sources (logo.txt, icon.txt) and turned
# into what each build needs by picture_tool, which the build makes first.
if(CMAKE_CROSSCOMPILING)
  # A cross build cannot run what it builds: picture_tool comes from the build machine.
  set(TOVARINE_PICTURE_TOOL "" CACHE FILEPATH "picture_tool built for the build machine")
  if(NOT EXISTS "${TOVARINE_PICTURE_TOOL}")
    message(FATAL_ERROR "TOVARINE_PICTURE_TOOL must name a picture_tool of the build machine")
  endif()
  add_executable(picture_tool IMPORTED)
  set_target_properties(picture_tool PROPERTIES IMPORTED_LOCATION ${TOVARINE_PICTURE_TOOL})
else()
  add_executable(picture_tool ${CMAKE_CURRENT_LIST_DIR}/picture_tool.cpp)
endif()

# Adds the LogoBitmap record NAME, made from SOURCE, to TARGET.
function(tovarine_logo target source name)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND picture_tool record ${CMAKE_CURRENT_SOURCE_DIR}/${source} ${out} ${name}
    DEPENDS picture_tool ${source} VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

# Makes PROGRAM.xpm (desktop) and PROGRAM.ico (Windows) from the 32 x 32 SOURCE.
function(tovarine_icons program source)
  set(xpm ${CMAKE_CURRENT_BINARY_DIR}/${program}.xpm)
  set(ico ${CMAKE_CURRENT_BINARY_DIR}/${program}.ico)
  add_custom_command(OUTPUT ${xpm} ${ico}
    COMMAND picture_tool xpm ${CMAKE_CURRENT_SOURCE_DIR}/${source} ${xpm} ${program}
    COMMAND picture_tool ico ${CMAKE_CURRENT_SOURCE_DIR}/${source} ${ico}
    DEPENDS picture_tool ${source} VERBATIM)
  add_custom_target(${program}_icons ALL DEPENDS ${xpm} ${ico})
  set_target_properties(${program}_icons PROPERTIES ICON_XPM ${xpm} ICON_ICO ${ico})
endfunction()
