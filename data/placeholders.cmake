# Stand-in start-up data files for as long as their real fragments are not
# here: empty files with the names the core opens, so that the program starts.
set(sv_placeholders "")
if(NOT EXISTS ${CMAKE_SOURCE_DIR}/data/messages.cmake)
  list(APPEND sv_placeholders ${SV_BIN_DIR}/sv_msg.msg ${SV_BIN_DIR}/sv_err.msg)
endif()
if(NOT EXISTS ${CMAKE_SOURCE_DIR}/data/font.cmake)
  list(APPEND sv_placeholders ${SV_BIN_DIR}/ibm.fnt)
endif()
if(sv_placeholders)
  add_custom_command(OUTPUT ${sv_placeholders}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SV_BIN_DIR}
    COMMAND ${CMAKE_COMMAND} -E touch ${sv_placeholders}
    COMMENT "Placeholder start-up data files")
  add_custom_target(sv_placeholder_data ALL DEPENDS ${sv_placeholders})
endif()
