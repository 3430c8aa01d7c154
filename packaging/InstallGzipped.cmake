# dravik_install_gzipped(SOURCE DESTINATION): installs SOURCE compressed as
# Debian keeps manual pages and changelogs, SOURCE.gz made with gzip -9n: the
# best compression, and neither the file's name nor its time in the header,
# so that every build makes the same bytes.
find_program(DRAVIK_GZIP gzip REQUIRED)

function(dravik_install_gzipped source destination)
  get_filename_component(source ${source} ABSOLUTE)
  get_filename_component(name ${source} NAME)
  set(copy ${CMAKE_CURRENT_BINARY_DIR}/gzipped/${name})
  add_custom_command(
    OUTPUT ${copy}.gz
    COMMAND ${CMAKE_COMMAND} -E copy ${source} ${copy}
    COMMAND ${DRAVIK_GZIP} -9nf ${copy}
    DEPENDS ${source}
    COMMENT "Compressing ${name}"
    VERBATIM)
  add_custom_target(dravik_gzip_${name} ALL DEPENDS ${copy}.gz)
  install(FILES ${copy}.gz DESTINATION ${destination})
endfunction()
