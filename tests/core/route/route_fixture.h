// The check fixture's four-layer board with the router's pools, its state
// back at the start and the shipped message files.
#pragma once
#include "core/route/route_services.h"
#include "core/route/route_state.h"
#include "tests/core/copper/checks_fixture.h"

class RouteTest : public CheckTest {
 protected:
  void SetUp() override {
    CheckTest::SetUp();
    ASSERT_EQ(msg_file_open(SV_BIN_DIR "/sv_msg.msg"), 0);
    route_state_reset();
    route_state_clear();
    rt_init_modules();
  }
  void TearDown() override {
    EXPECT_EQ(rt_records_in_use(), 0);
    rt_flood_pool_destroy();
    rt_line_pool_destroy();
    rt_tree_pool_destroy();
    rt_flood_pool2_destroy();
    route_state_clear();
    route_state_reset();
    msg_file_close();
    CheckTest::TearDown();
  }
};
