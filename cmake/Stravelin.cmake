# sv_folder_library(<target> <folder>): a static library of every .cpp file in
# <folder> (not recursive). New modules join without editing any CMake file.
function(sv_folder_library target folder)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${target} STATIC ${srcs})
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR})
endfunction()

# The core and the shell call each other through plain functions (the core's
# seams), so Vexon's static libraries are linked as one rescanned group.
set(SV_VEXON_LIBS sv_records sv_base sv_graph sv_board sv_copper sv_route sv_shell)
function(sv_link_vexon target)
  target_link_libraries(${target} PRIVATE "$<LINK_GROUP:RESCAN,${SV_VEXON_LIBS}>")
endfunction()
