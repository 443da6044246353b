// Scripted shape-editor sessions over a small board: copper stores, nets
// and components, the core's key table, the real message files, the default
// display flags, the stroke font for the label boxes and a drilled pad code.
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "core/board/attributes.h"
#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/edit_mode.h"
#include "core/board/net_table.h"
#include "core/board/shape_editor.h"
#include "core/board/shape_libraries.h"
#include "core/board/shape_outline_edit.h"
#include "core/board/shape_pad_edit.h"
#include "core/board/technology.h"
#include "core/copper/pad_store.h"
#include "core/services.h"
#include "libs/graph/crosshair.h"
#include "libs/graph/stroke_font.h"
#include "tests/core/board/shape_fixture.h"
#include "tests/core/copper/store_fixture.h"

inline constexpr int32_t kDrilled = 5;   // pad code with a drill
inline constexpr int32_t kSurface = 2;   // pad code without
inline constexpr int32_t kG = 2540000;   // a grid step of the tests

class ShapeEditorSession : public StoreTest {
 protected:
  void SetUp() override {
    StoreTest::SetUp();
    net_pool_create();
    cmp_pool_create();
    att_pool_create();
    pad_default_layers_set(0xFFFFFFFFu);
    keypre_init(0);
    key_bind_defaults();
    msg_file_open((std::string(SV_BIN_DIR) + "/sv_msg.msg").c_str());
    err_file_open((std::string(SV_BIN_DIR) + "/sv_err.msg").c_str());
    disp_state_reset();
    disp_flags_init();
    core_interaction_state_set(0);
    edit_mode_set_end(nullptr);
    font_init_screen((std::string(SV_BIN_DIR) + "/ibm.fnt").c_str(), 1);
    tec_set_drill(kDrilled, 800000);
    grid_set(1270000);
  }
  void TearDown() override {
    if (core_interaction_state() == 5) shp_edit_close();
    shp_editor_reset();
    shp_outline_edit_reset();
    shp_pad_edit_reset();
    shp_lib_reset();
    font_free();
    crsh_reset();
    keypre_exit();
    msg_file_close();
    err_file_close();
    cmp_module_reset();
    cmp_pool_free();
    att_pool_free();
    net_pool_destroy();
    shp_module_reset();
    shp_records_reset();
    cmp_text_defaults_reset();
    disp_state_reset();
    core_interaction_state_set(0);
    edit_mode_set_end(nullptr);
    StoreTest::TearDown();
  }
  ShapeRec* two_pin(const char* name, int32_t pitch) { return make_shape(name, {{"1", 0, 0}, {"2", pitch, 0}}); }
  CompRec* place(const char* ref, ShapeRec* s, int32_t x, int32_t y) {
    return cmp_create_with_shape(x, y, s, ref, "", 0, 0);
  }
  // Begins the editor and opens the shape typed (result 2 Enter, 513 a
  // click at the cursor).
  int32_t edit(const std::string& typed, int32_t result = 2) {
    EXPECT_EQ(shp_edit_begin(), 1);
    shell.typed(typed, result);
    return shp_edit_cmd();
  }
  // The Return command: commit, then close.
  void leave() {
    shp_edit_commit();
    shp_edit_close();
  }
  // The outline as (x, y, starts a polyline).
  static std::vector<std::tuple<int32_t, int32_t, bool>> outline() {
    std::vector<std::tuple<int32_t, int32_t, bool>> out;
    const ShapeEditBuffers& b = shp_edit_buffers();
    for (int32_t i = 0; i < b.point_count; ++i)
      out.emplace_back(b.points[i].x & ~SHP_NEW_LINE, b.points[i].y, (b.points[i].x & SHP_NEW_LINE) != 0);
    return out;
  }
  std::vector<std::string> questions() const {
    std::vector<std::string> out;
    for (const BoxRecord& b : shell.boxes)
      if (b.style != 0) out.push_back(b.text);
    return out;
  }
};
