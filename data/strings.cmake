# Vexon's string table, compiled into the program from data/strings/vexon.str
# (library sv_strings: vexon_string_table()).
set(sv_strings_src ${CMAKE_SOURCE_DIR}/data/strings/vexon.str)
set(sv_strings_gen ${CMAKE_BINARY_DIR}/generated/vexon_str.cpp)
add_custom_command(OUTPUT ${sv_strings_gen}
  COMMAND ${CMAKE_COMMAND} -DIN=${sv_strings_src} -DOUT=${sv_strings_gen}
          -DNAME=sv_vexon_str -P ${CMAKE_SOURCE_DIR}/cmake/embed_text.cmake
  DEPENDS ${sv_strings_src} ${CMAKE_SOURCE_DIR}/cmake/embed_text.cmake
  COMMENT "Embedding vexon.str"
  VERBATIM)
# The menus, accelerators and tool bars (vexon_menu_text(); the tool bars
# also join the table).
set(sv_menu_src ${CMAKE_SOURCE_DIR}/data/strings/vexon.menu)
set(sv_menu_gen ${CMAKE_BINARY_DIR}/generated/vexon_menu.cpp)
add_custom_command(OUTPUT ${sv_menu_gen}
  COMMAND ${CMAKE_COMMAND} -DIN=${sv_menu_src} -DOUT=${sv_menu_gen}
          -DNAME=sv_vexon_menu -P ${CMAKE_SOURCE_DIR}/cmake/embed_text.cmake
  DEPENDS ${sv_menu_src} ${CMAKE_SOURCE_DIR}/cmake/embed_text.cmake
  COMMENT "Embedding vexon.menu"
  VERBATIM)
add_library(sv_strings STATIC ${sv_strings_gen} ${sv_menu_gen} ${CMAKE_SOURCE_DIR}/data/strings/vexon_strings.cpp)
target_include_directories(sv_strings PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(sv_strings PUBLIC sv_platform_sys)
