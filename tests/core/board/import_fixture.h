// A board for the import tests: the record pools and tables up, the shipped
// message files loaded, a 100 x 80 mm board on a 50 mil grid, a scripted
// shell and a fresh current directory.
#pragma once
#include <gtest/gtest.h>

#include <string>

#include "core/board/attributes.h"
#include "core/board/component_pads.h"
#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/layers.h"
#include "core/board/net_table.h"
#include "core/board/shapes.h"
#include "core/board/shape_records.h"
#include "core/board/technology.h"
#include "core/copper/pad_store.h"
#include "core/services.h"
#include "libs/graph/geo_objects.h"
#include "libs/records/node_tree.h"
#include "tests/core/board/shape_fixture.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/temp_home.h"

class ImportBoard : public ::testing::Test {
 protected:
  void SetUp() override {
    node_tree_reset();
    cnode_pool_create(1024);
    tech_reset();
    tech_tables_alloc();
    tech_defaults_set();
    lay_reset();
    pad_pools_create();
    net_pool_create();
    cmp_pool_create();
    att_pool_create();
    pad_default_layers_set(0xFFFFFFFFu);
    disp_state_reset();
    grid_set(1270000);
    brd_extents_set(0, 0, 100000000, 80000000);
    brd_ref_point_set(0, 0);
    msg_file_open((std::string(SV_BIN_DIR) + "/sv_msg.msg").c_str());
    err_file_open((std::string(SV_BIN_DIR) + "/sv_err.msg").c_str());
  }
  void TearDown() override {
    cmp_module_reset();
    cmp_pool_free();
    att_pool_free();
    pad_tree_clear();
    pad_pools_destroy();
    net_pool_destroy();
    shp_module_reset();
    shp_records_reset();
    cmp_text_defaults_reset();
    geo_pools_destroy();
    node_tree_reset();
    tech_reset();
    lay_reset();
    msg_file_close();
    err_file_close();
  }
  // Net number of the point at (x, y); 0xDEAD when there is none.
  uint32_t net_at(int32_t x, int32_t y) {
    PadHandle* h = pad_get_at(x, y);
    uint32_t n = h ? h->rec->net : 0xDEAD;
    if (h) pad_handle_free(h);
    return n;
  }
  // Texts of every box shown so far.
  std::vector<std::string> box_texts() const {
    std::vector<std::string> out;
    for (const BoxRecord& b : shell.boxes) out.push_back(b.text);
    return out;
  }
  ScriptedShell shell;
  TempHome home;
};
