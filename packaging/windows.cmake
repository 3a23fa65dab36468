# Windows build: each program carries its icon as resource 128, from the .ico file
# that tovarine_icons makes, and the version resource and manifest of
# packaging/windows/program.rc.
enable_language(RC)

# tovarine_windows_resources(PROGRAM RC): RC names PROGRAM.ico, found next to it in the build.
function(tovarine_windows_resources program rc)
  set(ico ${CMAKE_CURRENT_BINARY_DIR}/${program}.ico)
  set(shared ${PROJECT_SOURCE_DIR}/packaging/windows)
  set_property(SOURCE ${rc} APPEND PROPERTY OBJECT_DEPENDS
    ${ico} ${shared}/program.rc ${shared}/tovarine.manifest)
  set_property(SOURCE ${rc} APPEND PROPERTY INCLUDE_DIRECTORIES ${CMAKE_CURRENT_BINARY_DIR} ${shared})
  # The version without quotes, which windres would lose on their way to its preprocessor;
  # the numbers without leading zeros (07 is 7).
  math(EXPR minor "${PROJECT_VERSION_MINOR}")
  set_property(SOURCE ${rc} APPEND PROPERTY COMPILE_DEFINITIONS
    PROGRAM_VERSION=${TOVARINE_VERSION_TEXT}
    PROGRAM_VERSION_NUMBERS=${PROJECT_VERSION_MAJOR},${minor},${PROJECT_VERSION_PATCH},${PROJECT_VERSION_TWEAK})
  target_sources(${program} PRIVATE ${rc})
  add_dependencies(${program} ${program}_icons)
endfunction()
