// The shape editor around a test: the stroke font its label boxes draw
// with, and the editor's sessions and libraries closed and cleared after.
#pragma once
#include <string>

#include "core/board/core_start.h"
#include "core/board/shape_editor.h"
#include "core/board/shape_libraries.h"
#include "core/board/shape_outline_edit.h"
#include "core/board/shape_pad_edit.h"
#include "libs/graph/stroke_font.h"

inline void shape_editor_font_init() {
  font_init_screen((std::string(SV_BIN_DIR) + "/ibm.fnt").c_str(), 1);
}

inline void shape_editor_end() {
  if (core_interaction_state() == 5) shp_edit_close();
  shp_editor_reset();
  shp_outline_edit_reset();
  shp_pad_edit_reset();
  shp_lib_reset();
  font_free();
}
