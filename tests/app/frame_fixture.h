// What the tests of the main frame share: the core started afresh with the
// program's strings and no saved settings, the frame shown offscreen, a
// board loaded into it and its commands run the way the menu runs them.
#pragma once
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <string>

#include "core/board/core_start.h"
#include "core/board/design_file.h"
#include "core/board/edit_mode.h"
#include "core/board/layers.h"
#include "core/copper/trace_cmds.h"
#include "core/services.h"
#include "data/strings/vexon_strings.h"
#include "platform/sys/config.h"
#include "platform/sys/registry.h"
#include "shell/app/main_frame.h"
#include "tests/support/temp_home.h"

namespace frame_test {

// Over the compiled data files, with the settings tree emptied.
inline void start_core() {
  sys::reg_delete_tree(HKEY_CURRENT_USER, "Software\\Korvanti Technology BV");
  sys::app_module_state().set_own(&vexon_string_table());
  core_set_data_dir(sys::program_dir().c_str());
  core_start();
}

// The core shut down and the state it leaves behind cleared for the next test.
inline void end_core() {
  core_interaction_state_set(0);
  // A mode a test left open would otherwise end in the next test's design.
  edit_mode_set_end(nullptr);
  trc_set_cur_layer(1);  // the current layer of a fresh start
  core_shutdown(0);
  dsg_set_path("");
  lay_reset();
  disp_state_reset();
}

inline void show_frame(CMainFrame& frame, int width, int height) {
  frame.resize(width, height);
  frame.show();
  QApplication::processEvents();
}

// Copies the board at source (under the source tree) into home as name and
// loads it; with a frame, that frame's layer menu follows the board.
inline void load_board(const TempHome& home, const std::string& source, const std::string& name,
                       CMainFrame* frame = nullptr) {
  home.write(name, read_file(std::string(SV_SOURCE_DIR) + "/" + source));
  dsg_set_path(home.file(name).c_str());
  ASSERT_EQ(ddf_load(), 0) << source;
  if (frame) frame->BuildLayerMenu();
}

// The command as the menu runs it: its action, when enabled.
inline void run(CMainFrame& frame, int id) {
  frame.commands().update();
  QAction* a = frame.findChild<QAction*>(QString::number(id));
  ASSERT_NE(a, nullptr) << id;
  ASSERT_TRUE(a->isEnabled()) << id;
  a->trigger();
}

}  // namespace frame_test
