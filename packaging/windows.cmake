# Windows build: each program carries its icon as resource 128.
#
# The icon files are made at build time from the readable pictures in add/ and
# remove/ by icongen, a program of the build machine (make windows builds it first
# and passes its path here).
enable_language(RC)

set(TOVARINE_ICONGEN "" CACHE FILEPATH "icongen built for the build machine")
if(NOT EXISTS "${TOVARINE_ICONGEN}")
  message(FATAL_ERROR "TOVARINE_ICONGEN must name the host-built icongen (make windows builds it)")
endif()

# tovarine_icon(TARGET PICTURE RC): PICTURE (icon.txt) becomes TARGET.ico next to
# the build of RC, which names that file.
function(tovarine_icon target picture rc)
  set(ico ${CMAKE_CURRENT_BINARY_DIR}/${target}.ico)
  add_custom_command(OUTPUT ${ico}
    COMMAND ${TOVARINE_ICONGEN} ${picture} ${ico}
    DEPENDS ${picture} ${TOVARINE_ICONGEN}
    COMMENT "Icon ${target}.ico")
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${ico})
  set_property(SOURCE ${rc} APPEND PROPERTY INCLUDE_DIRECTORIES ${CMAKE_CURRENT_BINARY_DIR})
  target_sources(${target} PRIVATE ${rc})
endfunction()
