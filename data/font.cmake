# The stroke font "ibm.fnt", compiled from its readable source in data/font/
# into the program directory.
set(sv_font_src ${CMAKE_SOURCE_DIR}/data/font/ibm.txt)
set(sv_font_out ${SV_BIN_DIR}/ibm.fnt)
add_custom_command(OUTPUT ${sv_font_out}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SV_BIN_DIR}
  COMMAND fontc ${sv_font_src} ${sv_font_out}
  DEPENDS fontc ${sv_font_src}
  COMMENT "Compiling ibm.fnt"
  VERBATIM)
add_custom_target(sv_font ALL DEPENDS ${sv_font_out})
