// Fresh node pool, technology tables, geometry pools and copper stores for
// every test; a scripted shell records the status line.
#pragma once
#include <gtest/gtest.h>

#include "core/board/layers.h"
#include "core/board/technology.h"
#include "core/copper/pad_store.h"
#include "core/copper/trace_store.h"
#include "libs/graph/geo_objects.h"
#include "tests/support/geo_helpers.h"
#include "libs/records/node_tree.h"
#include "tests/support/scripted_shell.h"


class StoreTest : public ::testing::Test {
 protected:
  void SetUp() override {
    node_tree_reset();
    cnode_pool_create(1024);
    tech_reset();
    tech_tables_alloc();
    lay_reset();
    lay_count_assign(32);
    trc_pools_create();
    pad_pools_create();
  }
  void TearDown() override {
    pad_pools_destroy();
    trc_pools_destroy();
    geo_pools_destroy();
    node_tree_reset();
    tech_reset();
    lay_reset();
  }
  ScriptedShell shell;
};
