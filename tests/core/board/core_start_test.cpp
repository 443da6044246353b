#include "core/board/core_start.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/board/debug_log.h"
#include "core/board/net_table.h"
#include "core/board/technology.h"
#include "core/route/route_services.h"
#include "core/services.h"
#include "libs/records/memory.h"
#include "tests/support/scripted_shell.h"
#include "tests/support/startup_files.h"
#include "tests/support/temp_home.h"

namespace {
std::vector<std::string> trace() {
  std::vector<std::string> t;
  for (int32_t i = 0; i < core_trace_count(); ++i) t.emplace_back(core_trace_step(i));
  return t;
}

// A regular expression matching text literally.
std::string literal(const std::string& text) {
  std::string re;
  for (char c : text) {
    if (std::string("\\^$.|?*+()[]{}").find(c) != std::string::npos) re += '\\';
    re += c;
  }
  return re;
}

// A temporary program directory holding the three start-up files, with the
// current directory inside it.
class CoreStartTest : public ::testing::Test {
 protected:
  void SetUp() override {
    debug_log_state_reset();
    write_startup_files(home);
    core_trace_clear();
  }
  void TearDown() override {
    debug_log_state_reset();
    core_set_data_dir("");
  }
  TempHome home;
  ScriptedShell shell;
};

TEST_F(CoreStartTest, StartAndShutdownRunTheirStepsInOrder) {
  int64_t held = mem_total();
  core_start();
  EXPECT_EQ(core_is_up(), 1);
  EXPECT_NE(net_pool(), nullptr);
  EXPECT_NE(tec_drill_table(), nullptr);
  EXPECT_EQ(core_interaction_state(), 0);
  const std::vector<std::string> start = {
      "sv_msg.msg", "sv_err.msg", "debug_log_reset", "font_init_screen",
      // core services
      "geo_pools_create", "evq_set_masks", "idle_hooks_init", "keypre_init",
      "scr_set_redraw_callback",
      // module initialisers
      "cnode_pool_create", "trc_pools_create", "pad_pools_create", "cmp_pool_create",
      "net_pool_create", "txt_pool_create", "fv_pool_create", "rats_pools_create",
      "rt_init_modules", "conn_pools_create", "drc_pool_create", "shp_pools_create",
      "attr_pool_create",
      // final steps
      "key_bind_defaults", "tech_tables_alloc", "tech_max_recalc", "disp_flags_init",
      "route_option_defaults"};
  EXPECT_EQ(trace(), start);

  core_trace_clear();
  core_shutdown(0);
  const std::vector<std::string> stop = {
      "dsg_clear", "geo_pools_destroy", "msg_files_close", "font_free", "core_end_log",
      "attr_pool_free", "shp_pools_free", "drc_pool_free", "conn_pools_free",
      "rt_line_pool_destroy", "rt_tree_pool_destroy", "rats_pools_free", "fv_pool_free",
      "txt_pool_free", "net_pool_destroy", "cmp_pool_free", "pad_pools_free", "trc_pools_free",
      "cnode_pool_free", "tech_tables_free", "keypre_exit", "rt_flood_pool_destroy",
      "rt_flood_pool2_destroy", "shape_edit_buffers_free", "stat_free"};
  EXPECT_EQ(trace(), stop);
  EXPECT_EQ(core_is_up(), 0);
  EXPECT_EQ(mem_total(), held);   // everything start-up took is given back
}

TEST_F(CoreStartTest, FinalStepsSetKeysDisplayFlagsAndRouterDefaults) {
  route_option_flags_set(0xFFFFE000u);   // bits 13..31 keep their value
  core_start();
  // "OOOOOXOXXOOOO": bits 5, 7 and 8 clear, the other low twelve set.
  EXPECT_EQ(route_option_flags(), 0xFFFFE000u | 0x1E5Fu);
  EXPECT_EQ(keypre_dispatch(516), 27);    // right click gives Escape
  EXPECT_EQ(disp_flags() & 0xFF, 0x6Fu);
  core_shutdown(0);
  EXPECT_EQ(keypre_dispatch(516), 516);   // table gone: codes pass unchanged
  route_state_reset();
}

TEST_F(CoreStartTest, ShutdownWithoutStartAndTwiceIsSafe) {
  core_shutdown(0);
  core_start();
  core_shutdown(0);
  core_shutdown(0);
  EXPECT_EQ(core_is_up(), 0);
}

// A missing start-up file ends the program with status 1 after the box and
// the error signal; the shut-down it runs releases modules that never came up.
TEST_F(CoreStartTest, MissingStartupFileEndsWithStatusOneAfterTheBox) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  shell.echo_boxes = true;   // the child's recordings reach the parent through stderr
  struct Row {
    const char* missing;
    bool empty;   // present but holding no message
  } rows[] = {{"sv_msg.msg", false}, {"sv_err.msg", false}, {"ibm.fnt", false},
              {"sv_msg.msg", true}};
  for (const Row& r : rows) {
    const char* missing = r.missing;
    SCOPED_TRACE(missing);
    if (r.empty) home.write(missing, "");
    else std::remove(home.file(missing).c_str());
    // The full name; a threadsafe death test runs in its own temporary directory.
    std::string box = literal("[box] Stravelin message: Bad or missing file: /") + ".*/" +
                      literal(std::string(missing) + " (after 3 beeps)");
    EXPECT_EXIT(core_start(), ::testing::ExitedWithCode(1), box);
    write_startup_files(home);
  }
}

// The box names the file in full, however long the program directory is.
TEST_F(CoreStartTest, MissingFileBoxKeepsALongNameWhole) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  shell.echo_boxes = true;
  std::string dir = home.file(std::string(120, 'd'));
  std::filesystem::create_directory(dir);
  core_set_data_dir(dir.c_str());
  EXPECT_EXIT(core_start(), ::testing::ExitedWithCode(1),
              literal(std::string(120, 'd') + "/sv_msg.msg (after 3 beeps)"));
}

TEST(DesignName, CopiedOnlyWhenItFitsTheSize) {
  dsg_set_name("ABCDE");
  char buf[8] = "keep";
  EXPECT_EQ(dsg_get_name(buf, 4), 0);
  EXPECT_STREQ(buf, "keep");
  EXPECT_EQ(dsg_get_name(buf, 5), 1);
  EXPECT_STREQ(buf, "ABCDE");
  dsg_set_name("");
}

TEST(ReferencePoint, CancelLeavesEverythingAndAPointMovesIt) {
  TempHome home;
  ScriptedShell shell;
  RecordingCanvas canvas;
  shell.set_draw_view(&canvas);
  brd_ref_point_set(100, 200);
  int32_t modified = design_modified();

  shell.key(27);
  EXPECT_EQ(brd_ref_point_cmd(), 0);
  int32_t x, y;
  brd_ref_point_get(&x, &y);
  EXPECT_EQ(x, 100);
  EXPECT_EQ(y, 200);
  EXPECT_EQ(design_modified(), modified);
  EXPECT_TRUE(canvas.calls.empty());

  shell.point(5000, -7000);
  EXPECT_EQ(brd_ref_point_cmd(), 1);
  brd_ref_point_get(&x, &y);
  EXPECT_EQ(x, 5000);
  EXPECT_EQ(y, -7000);
  EXPECT_EQ(design_modified(), 1);
  EXPECT_GE(canvas.flushes, 1);
  brd_ref_point_set(0, 0);
}
}  // namespace
