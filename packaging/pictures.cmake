# The tools' pictures are kept as readable sources (logo.txt, icon.txt) and turned
# into what each build needs by picture_tool, which the build makes first.
add_executable(picture_tool ${CMAKE_CURRENT_LIST_DIR}/picture_tool.cpp)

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
