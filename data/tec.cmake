# The production-class technology files "Class3.tec" to "Class6.tec", copied
# from data/tec/ into the program directory.
set(sv_tec_files)
foreach(n 3 4 5 6)
  set(src ${CMAKE_SOURCE_DIR}/data/tec/Class${n}.tec)
  set(out ${SV_BIN_DIR}/Class${n}.tec)
  add_custom_command(OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SV_BIN_DIR}
    COMMAND ${CMAKE_COMMAND} -E copy ${src} ${out}
    DEPENDS ${src}
    COMMENT "Copying Class${n}.tec"
    VERBATIM)
  list(APPEND sv_tec_files ${out})
endforeach()
add_custom_target(sv_tec ALL DEPENDS ${sv_tec_files})
