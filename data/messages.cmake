# The message files "sv_msg.msg" and "sv_err.msg", compiled from their
# readable sources in data/messages/ into the program directory.
set(sv_message_files)
foreach(name sv_msg sv_err)
  set(src ${CMAKE_SOURCE_DIR}/data/messages/${name}.txt)
  set(out ${SV_BIN_DIR}/${name}.msg)
  add_custom_command(OUTPUT ${out}
    COMMAND msgc ${src} ${out}
    DEPENDS msgc ${src}
    COMMENT "Compiling ${name}.msg"
    VERBATIM)
  list(APPEND sv_message_files ${out})
endforeach()
add_custom_target(sv_messages ALL DEPENDS ${sv_message_files})
