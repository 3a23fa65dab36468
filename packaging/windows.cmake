# Windows build: each program carries its icon as resource 128, from the .ico file
# that tovarine_icons makes.
enable_language(RC)

# tovarine_windows_icon(PROGRAM RC): RC names PROGRAM.ico, found next to it in the build.
function(tovarine_windows_icon program rc)
  set(ico ${CMAKE_CURRENT_BINARY_DIR}/${program}.ico)
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS ${ico})
  set_property(SOURCE ${rc} APPEND PROPERTY INCLUDE_DIRECTORIES ${CMAKE_CURRENT_BINARY_DIR})
  target_sources(${program} PRIVATE ${rc})
  add_dependencies(${program} ${program}_icons)
endfunction()
