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
  find_package(ZLIB REQUIRED)
  add_executable(picture_tool ${CMAKE_CURRENT_LIST_DIR}/picture_tool.cpp)
  target_link_libraries(picture_tool PRIVATE ZLIB::ZLIB)
endif()

# Adds the LogoBitmap record NAME, made from SOURCE, to TARGET.
function(tovarine_logo target source name)
  set(out ${CMAKE_CURRENT_BINARY_DIR}/${name}.cpp)
  add_custom_command(OUTPUT ${out}
    COMMAND picture_tool record ${CMAKE_CURRENT_SOURCE_DIR}/${source} ${out} ${name}
    DEPENDS picture_tool ${source} VERBATIM)
  target_sources(${target} PRIVATE ${out})
endfunction()

# The sizes of the PNG icons that desktops look up in the hicolor theme.
set(TOVARINE_ICON_SIZES 16 32 48 64 128 256)

# Makes PROGRAM.xpm (desktop), PROGRAM.ico (Windows) and, for each size N of
# TOVARINE_ICON_SIZES, hicolor/NxN/apps/PROGRAM.png (desktop) from the 32 x 32 SOURCE.
# ICON_HICOLOR names the hicolor folder.
function(tovarine_icons program source)
  set(in ${CMAKE_CURRENT_SOURCE_DIR}/${source})
  set(xpm ${CMAKE_CURRENT_BINARY_DIR}/${program}.xpm)
  set(ico ${CMAKE_CURRENT_BINARY_DIR}/${program}.ico)
  set(hicolor ${CMAKE_CURRENT_BINARY_DIR}/hicolor)
  set(pngs)
  set(png_commands)
  foreach(size ${TOVARINE_ICON_SIZES})
    set(png ${hicolor}/${size}x${size}/apps/${program}.png)
    list(APPEND pngs ${png})
    list(APPEND png_commands COMMAND ${CMAKE_COMMAND} -E make_directory ${hicolor}/${size}x${size}/apps
      COMMAND picture_tool png ${in} ${png} ${size})
  endforeach()
  add_custom_command(OUTPUT ${xpm} ${ico} ${pngs}
    COMMAND picture_tool xpm ${in} ${xpm} ${program}
    COMMAND picture_tool ico ${in} ${ico}
    ${png_commands}
    DEPENDS picture_tool ${source} VERBATIM)
  add_custom_target(${program}_icons ALL DEPENDS ${xpm} ${ico} ${pngs})
  set_target_properties(${program}_icons PROPERTIES ICON_XPM ${xpm} ICON_ICO ${ico}
    ICON_HICOLOR ${hicolor})
endfunction()
