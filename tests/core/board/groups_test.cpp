#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/board/attributes.h"
#include "core/board/board_texts.h"
#include "core/board/design_file.h"
#include "core/board/design_params.h"
#include "core/board/groups.h"
#include "core/board/net_extents.h"
#include "core/copper/spatial_search.h"
#include "tests/core/board/cmp_session_fixture.h"

namespace {

int g_count = 0;
int count_one(TrcHandle*) {
  ++g_count;
  return 0;
}

class Groups : public CmpSession {
 protected:
  void SetUp() override {
    CmpSession::SetUp();
    txt_pool_create();
  }
  void TearDown() override {
    grp_module_reset();
    txt_pool_destroy();
    CmpSession::TearDown();
  }
  // A rectangle outline from (x1, y1) to (x2, y2).
  void outline(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    shell.point(x1, y1);
    shell.point(x2, y2);
  }
  int32_t traces() {
    g_count = 0;
    trc_walk(0, TRC_ALL, count_one);
    return g_count;
  }
  // The kind of the element at the point on layer 1, 0 when none.
  int32_t kind_at(int32_t x, int32_t y) {
    TrcHandle* h = trc_find_at(x, y, 0, 1, TRC_TRACES);
    int32_t k = h ? h->kind & 0x7F : 0;
    if (h) trc_handle_free(h);
    return k;
  }
  std::string net_name_at(int32_t x, int32_t y) {
    uint32_t n = net_at(x, y);
    NetRec* r = n < 0xFFFE ? Fndnnet(static_cast<int32_t>(n)) : nullptr;
    return r ? r->name : "-";
  }
  // R12 at (10000, 10000) with both pins on net N and a trace of N from pin 2.
  void small_board(uint16_t* n_out = nullptr) {
    uint16_t n = net_create("N", 1);
    CompRec* c = place("R12", two_pin(), 10000, 10000);
    for (int32_t i = 0; i < 2; ++i) {
      PadHandle* p = pad_of_pin(c, i);
      pad_set_net(p, n, p->rec->layers);
      pad_handle_free(p);
    }
    trc_insert(11000, 10000, 15000, 10000, 1, n, kCode10, 0);
    pad_handle_free(via(15000, 12000, n));
    net_extent_recalc();
    if (n_out) *n_out = n;
  }
};

// One press of key 514 during the drag turns the group a quarter: the
// horizontal trace comes back vertical; two presses keep it horizontal.
TEST_F(Groups, MoveTurnsTheGroupAboutTheTarget) {
  struct Case {
    int32_t presses;
    int32_t x1, y1, x2, y2;  // where the trace lies afterwards
    int32_t kind;
  };
  const Case cases[] = {
      {0, 55000, 55000, 65000, 55000, TRC_HORZ},
      {1, 45000, 55000, 45000, 65000, TRC_VERT},
      {2, 45000, 45000, 35000, 45000, TRC_HORZ},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.presses);
    ASSERT_NE(trc_insert(10000, 10000, 20000, 10000, 1, NET_NONE, kCode10, 0), nullptr);
    ASSERT_EQ(grp_begin(), 1);
    outline(5000, 5000, 25000, 15000);
    for (int32_t i = 0; i < k.presses; ++i) shell.key(514);
    shell.point(50000, 50000);   // the outline's first point goes here
    EXPECT_EQ(grp_cmd_move(), 1);
    EXPECT_EQ(kind_at(15000, 10000), 0);   // held outside the database
    edit_mode_end();
    EXPECT_EQ(core_interaction_state(), 0);
    EXPECT_EQ(kind_at((k.x1 + k.x2) / 2, (k.y1 + k.y2) / 2), k.kind);
    EXPECT_EQ(kind_at(k.x1, k.y1), k.kind);
    EXPECT_EQ(kind_at(k.x2, k.y2), k.kind);
    EXPECT_EQ(traces(), 1);
    trc_clear_all();
  }
}

TEST_F(Groups, TextsMoveAndTurnWithTheGroup) {
  TextRec* t = txt_new();
  t->x = 10000;
  t->y = 10000;
  t->height = 1000;
  t->width = 800;
  t->layer = 1;
  string_copy(t->text, "A", sizeof t->text);
  txt_insert(t);
  ASSERT_EQ(grp_begin(), 1);
  outline(5000, 5000, 25000, 15000);
  shell.key(514);
  shell.point(50000, 50000);
  EXPECT_EQ(grp_cmd_move(), 1);
  EXPECT_EQ(txt_first(), nullptr);   // held by the group
  edit_mode_end();
  ASSERT_NE(txt_first(), nullptr);
  EXPECT_EQ(txt_first()->next, nullptr);
  EXPECT_EQ(txt_first()->x, 45000);
  EXPECT_EQ(txt_first()->y, 55000);
  EXPECT_EQ(txt_first()->rotation, 5760);
  EXPECT_STREQ(txt_first()->text, "A");
}

// Once the cursor rests the ghost shows the held objects too, and its
// erase pass takes back exactly what it drew.
RecordingCanvas* g_canvas = nullptr;
std::vector<std::string> g_rested, g_erased;
std::vector<std::string> shapes_since(size_t from) {
  std::vector<std::string> out;
  for (size_t i = from; i < g_canvas->calls.size(); ++i)
    if (g_canvas->calls[i].rfind("attrs", 0) != 0) out.push_back(g_canvas->calls[i]);
  return out;
}
int32_t rest_key(int32_t) {
  size_t a = g_canvas->calls.size();
  crsh_blink_redraw();
  g_rested = shapes_since(a);
  size_t b = g_canvas->calls.size();
  crsh_hide();
  g_erased = shapes_since(b);
  crsh_show();
  return 0;
}

TEST_F(Groups, RestedGhostDrawsTheHeldObjects) {
  ASSERT_NE(trc_insert(10000, 10000, 20000, 10000, 1, NET_NONE, kCode10, 0), nullptr);
  RecordingCanvas canvas;
  g_canvas = &canvas;
  shell.set_draw_view(&canvas);
  keypre_set(523, rest_key);
  ASSERT_EQ(grp_begin(), 1);
  outline(5000, 5000, 25000, 15000);
  shell.key(523);
  shell.point(50000, 50000);
  EXPECT_EQ(grp_cmd_move(), 1);
  edit_mode_end();
  shell.set_draw_view(nullptr);
  // The cursor rested at (0, 0): the trace lies moved by (-5000, -5000).
  const std::string trace = "line 5000 5000 15000 5000 w=10";
  EXPECT_EQ(std::count(g_rested.begin(), g_rested.end(), trace), 1);
  EXPECT_EQ(std::count(g_erased.begin(), g_erased.end(), trace), 1);
  g_canvas = nullptr;
}

TEST_F(Groups, CopyAndContinueGiveFreshNetsAndReferences) {
  uint16_t n;
  small_board(&n);
  place("R40", cmp_find_by_ref("R12")->shape, 900000, 900000);
  char an[] = "TOL", av[] = "5%";
  att_set(&cmp_find_by_ref("R12")->attributes, an, av);
  net_create("$COPY$3", 1);
  ASSERT_EQ(grp_begin(), 1);
  outline(5000, 5000, 20000, 15000);
  shell.point(5000, 30000);   // first copy 25000 higher
  EXPECT_EQ(grp_cmd_copy(), 1);
  shell.point(5000, 50000);   // Continue: the next copy 45000 higher
  EXPECT_EQ(grp_cmd_continue(), 1);
  edit_mode_end();
  // The original keeps its net and reference.
  EXPECT_EQ(net_name_at(10000, 10000), "N");
  EXPECT_NE(cmp_find_by_ref("R12"), nullptr);
  ASSERT_NE(cmp_find_by_ref("R41"), nullptr);
  EXPECT_EQ(cmp_find_by_ref("R41")->y, 35000);
  ASSERT_NE(cmp_find_by_ref("R42"), nullptr);
  EXPECT_EQ(cmp_find_by_ref("R42")->y, 55000);
  EXPECT_EQ(net_name_at(10000, 35000), "$COPY$4");
  EXPECT_EQ(net_name_at(11000, 35000), "$COPY$4");
  EXPECT_EQ(net_name_at(15000, 37000), "$COPY$4");   // the via
  EXPECT_EQ(net_name_at(11000, 55000), "$COPY$5");
  TrcHandle* t = trc_find_at(13000, 35000, 0, 1, TRC_TRACES);
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(Fndnnet(static_cast<int32_t>(t->rec->net))->name, "$COPY$4");
  trc_handle_free(t);
  EXPECT_EQ(traces(), 3);
  EXPECT_EQ(net_next_number(), 4u);
  const AttrNode* a = cmp_find_by_ref("R42")->attributes;   // copies keep the attributes
  ASSERT_NE(a, nullptr);
  EXPECT_STREQ(att_name(a), "TOL");
  EXPECT_STREQ(att_value(a), "5%");
  const std::vector<std::string>& log = shell.backanno;
  EXPECT_NE(std::find(log.begin(), log.end(), "2 R41  R"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "8 $COPY$4 R41 2"), log.end());
  EXPECT_NE(std::find(log.begin(), log.end(), "8 $COPY$5 R42 1"), log.end());
}

TEST_F(Groups, CopyInADesignWithoutNetsMakesNone) {
  place("R1", two_pin(), 10000, 10000);
  trc_insert(11000, 10000, 15000, 10000, 1, NET_NONE, kCode10, 0);
  ASSERT_EQ(grp_begin(), 1);
  outline(5000, 5000, 20000, 15000);
  shell.point(5000, 30000);
  grp_cmd_copy();
  edit_mode_end();
  EXPECT_EQ(net_next_number(), 0u);
  EXPECT_NE(cmp_find_by_ref("R2"), nullptr);
  EXPECT_EQ(net_at(11000, 35000), NET_NONE);
  EXPECT_EQ(traces(), 2);
}

TEST_F(Groups, DeleteThenUndoPutsEverythingBack) {
  uint16_t n;
  small_board(&n);
  ASSERT_EQ(grp_begin(), 1);
  outline(5000, 5000, 20000, 15000);
  shell.answer_box(6);
  EXPECT_EQ(grp_cmd_delete(), 1);
  EXPECT_EQ(cmp_find_by_ref("R12"), nullptr);
  EXPECT_EQ(net_at(10000, 10000), 0xDEADu);
  EXPECT_EQ(net_at(15000, 12000), 0xDEADu);
  EXPECT_EQ(traces(), 0);
  EXPECT_EQ(grp_cmd_undo(), 1);
  EXPECT_EQ(grp_action(), 0);
  edit_mode_end();
  ASSERT_NE(cmp_find_by_ref("R12"), nullptr);
  EXPECT_EQ(net_at(10000, 10000), n);
  EXPECT_EQ(net_at(11000, 10000), n);
  EXPECT_EQ(net_at(15000, 12000), n);
  EXPECT_EQ(kind_at(13000, 10000), TRC_HORZ);
  EXPECT_EQ(Fndnnet(n)->pin_count, 2);
  EXPECT_TRUE(shell.backanno.empty());
}

// A deleted group outlives the mode; the next selection releases it for good.
TEST_F(Groups, DeleteIsFinalAtTheNextSelection) {
  small_board();
  ASSERT_EQ(grp_begin(), 1);
  outline(5000, 5000, 20000, 15000);
  shell.answer_box(6);
  grp_cmd_delete();
  edit_mode_end();
  EXPECT_EQ(grp_action(), 3);
  EXPECT_EQ(cmp_find_by_ref("R12"), nullptr);
  ASSERT_EQ(grp_begin(), 1);
  outline(500000, 500000, 600000, 600000);   // nothing there
  EXPECT_EQ(grp_cmd_move(), 0);
  edit_mode_end();
  EXPECT_EQ(cmp_find_by_ref("R12"), nullptr);
  EXPECT_EQ(traces(), 0);
  EXPECT_EQ(shell.backanno, (std::vector<std::string>{"1 R12"}));
}

// Clearing the design (a new design, a load) releases a held deleted group
// while its components' shapes still exist, and forgets the power planes.
TEST_F(Groups, ClearingTheDesignReleasesAHeldDeletedGroup) {
  uint16_t n = 0;
  small_board(&n);
  dsg_power_net_set(2, n);
  ASSERT_EQ(grp_begin(), 1);
  outline(5000, 5000, 20000, 15000);
  shell.answer_box(6);
  grp_cmd_delete();
  edit_mode_end();
  ASSERT_EQ(grp_action(), 3);
  dsg_clear();
  EXPECT_EQ(grp_action(), 0);
  EXPECT_EQ(shell.backanno, (std::vector<std::string>{"1 R12"}));
  EXPECT_EQ(dsg_power_net(2), 0xFFFFu);
  EXPECT_EQ(net_next_number(), 0u);
}

TEST_F(Groups, DeclinedDeleteKeepsEverything) {
  small_board();
  ASSERT_EQ(grp_begin(), 1);
  outline(5000, 5000, 20000, 15000);
  shell.answer_box(7);
  EXPECT_EQ(grp_cmd_delete(), 0);
  edit_mode_end();
  EXPECT_NE(cmp_find_by_ref("R12"), nullptr);
  EXPECT_EQ(traces(), 1);
  EXPECT_NE(net_at(15000, 12000), 0xDEADu);
}

// Running out of entries while the objects are taken: a move puts back what
// it took, a copy drops its copies; the database is as before either way.
TEST_F(Groups, OutOfMemoryDuringSelectionRestoresTheDatabase) {
  struct Case {
    int32_t (*cmd)();
    const char* status;
  };
  const Case cases[] = {{grp_cmd_move, "restoring database"}, {grp_cmd_copy, "clearing block definition"}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.status);
    uint16_t n;
    small_board(&n);
    shell.boxes.clear();
    grp_entry_budget_set(2);   // the component and the via; not the trace
    ASSERT_EQ(grp_begin(), 1);
    outline(5000, 5000, 20000, 15000);
    EXPECT_EQ(k.cmd(), 0);
    edit_mode_end();
    grp_entry_budget_set(-1);
    EXPECT_EQ(box_texts(), std::vector<std::string>{"Out of memory"});
    EXPECT_TRUE(status_has(k.status));
    ASSERT_NE(cmp_find_by_ref("R12"), nullptr);
    EXPECT_EQ(cmp_first()->next, nullptr);
    EXPECT_EQ(net_at(10000, 10000), n);
    EXPECT_EQ(net_at(15000, 12000), n);
    EXPECT_EQ(kind_at(13000, 10000), TRC_HORZ);
    EXPECT_EQ(traces(), 1);
    EXPECT_EQ(Fndnnet(n)->pin_count, 2);
    cmp_delete_all();
    trc_clear_all();
    pad_tree_clear();
    net_table_clear();
  }
}

// A net table that cannot take the copy's new net ends the copy with the
// table's message; nothing of the copy stays behind.
TEST_F(Groups, RefusedCopyNetEndsTheCopyCleanly) {
  uint16_t n;
  small_board(&n);
  char name[16];
  while (net_next_number() < NET_ALL) {
    std::snprintf(name, sizeof name, "F%u", net_next_number());
    net_create(name, 1);
  }
  ASSERT_EQ(grp_begin(), 1);
  outline(5000, 5000, 20000, 15000);
  shell.point(5000, 30000);
  EXPECT_EQ(grp_cmd_copy(), 1);
  edit_mode_end();
  EXPECT_EQ(box_texts(), std::vector<std::string>{"Error: Too many nets (65,000 at most)"});
  EXPECT_EQ(cmp_first()->next, nullptr);
  EXPECT_EQ(traces(), 1);
  EXPECT_EQ(net_at(10000, 35000), 0xDEADu);
  EXPECT_EQ(net_next_number(), uint32_t{NET_ALL});
  EXPECT_EQ(net_at(10000, 10000), n);
}

TEST_F(Groups, PolygonOfTwoPointsGivesNoGroup) {
  small_board();
  ASSERT_EQ(grp_begin(), 1);
  shell.point(5000, 5000);
  shell.key(514);              // polygon mode
  shell.point(20000, 5000);
  shell.key(27);
  EXPECT_EQ(grp_cmd_move(), 0);
  EXPECT_EQ(grp_current()->outline, nullptr);
  edit_mode_end();
  EXPECT_NE(cmp_find_by_ref("R12"), nullptr);

  ASSERT_EQ(grp_begin(), 1);   // more points do
  shell.point(5000, 5000);
  shell.key(514);
  shell.point(20000, 5000);
  shell.point(20000, 15000);
  shell.point(5000, 15000);
  shell.key(27);
  shell.point(5000, 30000);
  EXPECT_EQ(grp_cmd_move(), 1);
  edit_mode_end();
  EXPECT_EQ(cmp_find_by_ref("R12")->y, 35000);
}

TEST_F(Groups, TakenPlaceShowsConflictsUntilAFreeOne) {
  small_board();
  pad_handle_free(via(10000, 40000, NET_NONE));   // where pin 1 would land
  ASSERT_EQ(grp_begin(), 1);
  outline(5000, 5000, 20000, 15000);
  shell.point(5000, 35000);   // refused: error 13, a conflict point
  shell.point(5000, 45000);
  EXPECT_EQ(grp_cmd_move(), 1);
  EXPECT_TRUE(status_has("Not possible here: the place is taken"));
  edit_mode_end();
  EXPECT_EQ(cmp_find_by_ref("R12")->y, 50000);
  EXPECT_EQ(grp_conflict_count(), 0);
}

}  // namespace
