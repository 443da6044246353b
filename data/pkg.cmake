# The package file "PKG.DAT" of the pin and gate swap, copied from data/pkg/
# into the program directory ("$PKG.DAT" is the user's and is not shipped).
set(sv_pkg_src ${CMAKE_SOURCE_DIR}/data/pkg/PKG.DAT)
set(sv_pkg_out ${SV_BIN_DIR}/PKG.DAT)
add_custom_command(OUTPUT ${sv_pkg_out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SV_BIN_DIR}
  COMMAND ${CMAKE_COMMAND} -E copy ${sv_pkg_src} ${sv_pkg_out}
  DEPENDS ${sv_pkg_src}
  COMMENT "Copying PKG.DAT"
  VERBATIM)
add_custom_target(sv_pkg ALL DEPENDS ${sv_pkg_out})
