# The standard shape library "STANDARD.L55", packed from the design-file
# shape records of data/shapes/*.shp into the library directory SVLIB of
# the program directory. generated.shp is written by tools/shapegen.
file(GLOB sv_shape_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/data/shapes/*.shp)
set(sv_shape_lib ${SV_BIN_DIR}/SVLIB/STANDARD.L55)
add_custom_command(OUTPUT ${sv_shape_lib}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${SV_BIN_DIR}/SVLIB
  COMMAND ${CMAKE_COMMAND} -DLIBPACK=$<TARGET_FILE:libpack> -DOUT=${sv_shape_lib}
          -DWORK=${CMAKE_BINARY_DIR}/shape_entries -DSOURCE_DIR=${CMAKE_SOURCE_DIR}/data/shapes
          -P ${CMAKE_SOURCE_DIR}/data/shapes/pack.cmake
  DEPENDS libpack ${sv_shape_sources} ${CMAKE_SOURCE_DIR}/data/shapes/pack.cmake
  COMMENT "Packing STANDARD.L55"
  VERBATIM)
add_custom_target(sv_shapes ALL DEPENDS ${sv_shape_lib})
