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

# The window layer's libraries and suites use Qt 6 (found in the top-level
# CMakeLists.txt); libs/ and core/ never link it.

# sv_qt_library(<target> <folder>): a static library of the folder's .cpp,
# .h (for moc), .ui and .qrc files, linking Qt6::Widgets. Forms (.ui) are
# compiled into ui_<form>.h beside the build's copy of the folder; they are
# listed, not found by scanning includes, since "shell/ui_port.h" is no form.
function(sv_qt_library target folder)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp
       ${CMAKE_SOURCE_DIR}/${folder}/*.h ${CMAKE_SOURCE_DIR}/${folder}/*.qrc)
  file(GLOB forms CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.ui)
  if(forms)
    qt6_wrap_ui(form_headers ${forms})
    list(APPEND srcs ${form_headers})
  endif()
  if(NOT srcs)
    set(srcs ${CMAKE_SOURCE_DIR}/cmake/empty.cpp)
  endif()
  add_library(${target} STATIC ${srcs})
  set_target_properties(${target} PROPERTIES AUTOMOC ON AUTORCC ON)
  target_include_directories(${target} PUBLIC ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_BINARY_DIR})
  target_link_libraries(${target} PUBLIC Qt6::Widgets)
endfunction()

# sv_qt_test(<binary> <folder> [libs...]): a Qt test suite of every .cpp in
# tests/<folder>, on the Qt harness (its own main, offscreen), linking libs
# and the Vexon libraries.
function(sv_qt_test name folder)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${folder}/*.cpp)
  add_executable(${name} ${srcs})
  set_target_properties(${name} PROPERTIES AUTOMOC ON)
  target_link_libraries(${name} PRIVATE ${ARGN} sv_qt_test_support)
  sv_link_vexon(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;SV_BIN_DIR=${SV_BIN_DIR}")
endfunction()
