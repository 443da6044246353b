# Stand-in start-up data files for as long as their real fragments are not
# here, so that the program starts: message files with one message and an
# empty font file, written into the program directory.
set(sv_placeholders "")
set(sv_placeholder_cmds "")
if(NOT EXISTS ${CMAKE_SOURCE_DIR}/data/messages.cmake)
  foreach(f sv_msg.msg sv_err.msg)
    list(APPEND sv_placeholders ${SV_BIN_DIR}/${f})
    list(APPEND sv_placeholder_cmds COMMAND ${CMAKE_COMMAND} -DOUT=${SV_BIN_DIR}/${f} -DKIND=msg
         -P ${CMAKE_SOURCE_DIR}/cmake/placeholder_data.cmake)
  endforeach()
endif()
if(NOT EXISTS ${CMAKE_SOURCE_DIR}/data/font.cmake)
  list(APPEND sv_placeholders ${SV_BIN_DIR}/ibm.fnt)
  list(APPEND sv_placeholder_cmds COMMAND ${CMAKE_COMMAND} -DOUT=${SV_BIN_DIR}/ibm.fnt -DKIND=font
       -P ${CMAKE_SOURCE_DIR}/cmake/placeholder_data.cmake)
endif()
if(sv_placeholders)
  add_custom_command(OUTPUT ${sv_placeholders}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${SV_BIN_DIR}
    ${sv_placeholder_cmds}
    DEPENDS ${CMAKE_SOURCE_DIR}/cmake/placeholder_data.cmake
    COMMENT "Placeholder start-up data files")
  add_custom_target(sv_placeholder_data ALL DEPENDS ${sv_placeholders})
endif()
