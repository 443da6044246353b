// Interactive sessions over a small four-layer board: copper stores, nets,
// components and group pools, the core's key table, the real message files
// and the default display flags; the scripted shell answers and records.
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/board/attributes.h"
#include "core/board/component_cmds.h"
#include "core/board/component_draw.h"
#include "core/board/component_pads.h"
#include "core/board/component_texts.h"
#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/edit_mode.h"
#include "core/board/force_vectors.h"
#include "core/board/group_entries.h"
#include "core/board/net_table.h"
#include "core/board/shape_records.h"
#include "core/copper/pad_store.h"
#include "core/services.h"
#include "libs/graph/crosshair.h"
#include "tests/core/board/shape_fixture.h"
#include "tests/core/copper/checks_fixture.h"

// Base for tests that run whole commands. The state it prepares is global to the program, so
// whatever SetUp opens or creates, TearDown has to close or free again before the next test.
class CmpSession : public CheckTest {
 protected:
  void SetUp() override {
    CheckTest::SetUp();
    // The pools come before any shape or component is made, as the helpers below take their
    // records from them.
    cmp_pool_create();
    att_pool_create();
    grp_pools_create();
    fv_pool_create();
    pad_default_layers_set(0xFFFFFFFFu);
    keypre_init(0);
    key_bind_defaults();
    msg_file_open((std::string(SV_BIN_DIR) + "/sv_msg.msg").c_str());
    err_file_open((std::string(SV_BIN_DIR) + "/sv_err.msg").c_str());
    disp_state_reset();
    disp_flags_init();
    // State 0 with no end function is idle, the state from which cmp_cmd_begin agrees to start.
    core_interaction_state_set(0);
    edit_mode_set_end(nullptr);
  }
  void TearDown() override {
    crsh_reset();
    cmp_cmds_reset();
    cmp_texts_reset();
    cmp_highlight_clear();
    keypre_exit();
    msg_file_close();
    err_file_close();
    cmp_module_reset();
    // The commands, texts and highlight are reset above, before the pools that hold the component
    // records go.
    cmp_pool_free();
    att_pool_free();
    grp_pools_destroy();
    fv_pool_free();
    shp_module_reset();
    shp_records_reset();
    cmp_text_defaults_reset();
    disp_state_reset();
    // A test may stop in the middle of a mode, so idle is set here as well.
    core_interaction_state_set(0);
    edit_mode_set_end(nullptr);
    CheckTest::TearDown();
  }
  // Pin 1 lies on the shape's origin and pin 2 lies pitch to its right. The mask 0xF puts both on
  // all four layers.
  ShapeRec* two_pin(const char* name = "R", int32_t pitch = 1000) {
    return make_shape(name, {{"1", 0, 0, kSquare, 0xF}, {"2", pitch, 0, kSquare, 0xF}});
  }
  // Angles are in 1/64 degree, so 5760 is 90 degrees. A negative rot places the component
  // mirrored.
  CompRec* place(const char* ref, ShapeRec* s, int32_t x = 0, int32_t y = 0, int16_t rot = 0) {
    return cmp_create_with_shape(x, y, s, ref, "", rot, 0);
  }
  // Gives 0xDEAD where no pad lies, which keeps an empty place apart from a pad without a net
  // (NET_NONE). The net is read before the handle is freed.
  uint32_t net_at(int32_t x, int32_t y) {
    PadHandle* h = pad_get_at(x, y);
    uint32_t n = h ? h->rec->net : 0xDEAD;
    if (h) pad_handle_free(h);
    return n;
  }
  // Matches a part of a status line, at whatever time it was shown.
  bool status_has(const std::string& text) const {
    return std::any_of(shell.status.begin(), shell.status.end(),
                       [&](const std::string& s) { return s.find(text) != std::string::npos; });
  }
  std::vector<std::string> box_texts() const {
    std::vector<std::string> out;
    for (const BoxRecord& b : shell.boxes) out.push_back(b.text);
    return out;
  }
};
