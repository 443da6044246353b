# cmake -DOUT=<file> -DKIND=msg|font -P placeholder_data.cmake
# Writes a stand-in start-up data file. A message file gets a 60-byte header
# record and one 60-byte message record, so that its reader finds a message.
if(KIND STREQUAL "msg")
  set(header "Stravelin placeholder message file")
  set(text "Placeholder message")
  string(LENGTH "${header}" n)
  math(EXPR pad "60 - ${n}")
  string(REPEAT " " ${pad} fill)
  string(LENGTH "${text}" m)
  math(EXPR pad2 "60 - ${m}")
  string(REPEAT " " ${pad2} fill2)
  file(WRITE "${OUT}" "${header}${fill}${text}${fill2}")
else()
  file(WRITE "${OUT}" "")
endif()
