// "Board status" and "Net info" on the checks fixture board, opened as the
// frame's commands open them: counts, completion, the statistics grid with
// a power plane, and the net's lengths.
#include "shell/dialogs/info_dlgs.h"

#include <QLineEdit>

#include "core/board/attributes.h"
#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/design_params.h"
#include "core/board/shapes.h"
#include "core/board/layers.h"
#include "core/board/net_table.h"
#include "core/copper/ratsnest.h"
#include "core/copper/trace_select.h"
#include "platform/ui/control_ids.h"
#include "shared/grid_list.h"
#include "tests/dialogs/board_dialogs_fixture.h"

namespace {

TEST(Completion, IsComputedInSixtyFourBits) {
  struct Case {
    int32_t connections, unrouted;
    const char* text;
  } cases[] = {
      {0, 0, "100.00 %"},        {3, 1, " 66.66 %"},         {4, 4, "  0.00 %"},
      {214748, 0, "100.00 %"},   {300000, 3, " 99.99 %"},    {2000000000, 1000000000, " 50.00 %"},
  };
  for (const Case& c : cases) EXPECT_EQ(completion_text(c.connections, c.unrouted), c.text) << c.connections;
}

class InfoDialogs : public BoardDialogsTest {
 protected:
  void SetUp() override {
    BoardDialogsTest::SetUp();
    register_info_dialogs();
    Load("checks/small_board.ddf", "board.ddf");
  }
  static std::string Field(QWidget* w, int id) {
    auto* e = qt_test::find<QLineEdit>(id, w);
    EXPECT_TRUE(e && e->isReadOnly()) << id;
    return e ? e->text().toStdString() : "";
  }
  // As the frame's "&Board status" and "&Net status" open them.
  static void BoardStatus() {
    DialogValues v;
    ui_port().run_dialog(267, v);
  }
  static void NetInfo(int32_t net) {
    DialogValues v{{net}, {}};
    ui_port().run_dialog(270, v);
  }
  static uint32_t NetNumber(const char* name) {
    char b[16];
    std::snprintf(b, sizeof b, "%s", name);
    return net_number_by_name(b);
  }
};

TEST_F(InfoDialogs, BoardStatusCountsTheRatsnestAndListsEveryLayerWithThePlane) {
  dsg_power_net_set(layer_from_position(lay_count() - 1), NetNumber("GND"));
  answers.then([&](QWidget* w) {
    const RatCounts& c = rat_counts();
    EXPECT_EQ(Field(w, 1791), std::to_string(c.pins_left_out + c.pins_taken));
    EXPECT_EQ(Field(w, 1001), std::to_string(c.pins_taken));
    EXPECT_EQ(Field(w, 1004), std::to_string(c.connections));
    EXPECT_EQ(Field(w, 1005), std::to_string(c.unrouted));
    EXPECT_EQ(Field(w, 1006), completion_text(c.connections, c.unrouted));
    EXPECT_GT(c.pins_taken, 0);
    auto* grid = qt_test::find<CGridList>(1886, w);
    const int n = lay_count();
    ASSERT_EQ(grid->GetItemCount(), n + 2);
    int64_t top = 0;
    int32_t areas = 0;
    layer_trace_stats(layer_from_position(0), &top, &areas);
    char len[40];
    EXPECT_EQ(grid->GetItemText(0, 1), trc_len_format(top, len));
    EXPECT_EQ(grid->GetItemText(0, 3), "-");
    EXPECT_EQ(grid->GetItemText(n - 1, 1), "-");  // the plane layer
    EXPECT_EQ(grid->GetItemText(n - 1, 2), "0");
    EXPECT_EQ(grid->GetItemText(n - 1, 3), "GND");
    EXPECT_EQ(grid->GetItemText(n + 1, 0), "Summary");
    EXPECT_EQ(grid->GetItemText(n + 1, 3), "1");
    Shot(w);
    qt_test::click(ui::IDOK, w);
  });
  BoardStatus();
  EXPECT_EQ(shell.dialogs, std::vector<int32_t>{267});
}

TEST_F(InfoDialogs, ABoardWithoutConnectionsIsComplete) {
  Load("imports/empty_board.ddf", "empty.ddf");
  answers.then([&](QWidget* w) {
    EXPECT_EQ(Field(w, 1004), "0");
    EXPECT_EQ(Field(w, 1006), "100.00 %");
    qt_test::click(ui::IDOK, w);
  });
  BoardStatus();
}

TEST_F(InfoDialogs, NetInfoShowsTheLengthsAndNothingForANetWithoutRecord) {
  const uint32_t sig = NetNumber("SIG");
  int64_t h = 0, v = 0, d = 0, any = 0, arc = 0;
  int32_t areas = 0;
  net_lengths_get(sig, &h, &v, &d, &any, &arc, &areas);
  char len[40];
  answers.then([&](QWidget* w) {
    EXPECT_EQ(Field(w, 1799), "SIG");
    EXPECT_EQ(Field(w, 1800), trc_len_format(h, len));
    EXPECT_EQ(Field(w, 1803), trc_len_format(h + v + d + any + arc, len));
    EXPECT_NE(Field(w, 1803), trc_len_format(0, len));  // SIG has traces
    EXPECT_EQ(Field(w, 1806), std::to_string(areas));
    Shot(w);
    qt_test::click(ui::IDOK, w);
  });
  NetInfo(static_cast<int32_t>(sig));
  answers.then([&](QWidget* w) {
    for (int id : {1799, 1800, 1803, 1806}) EXPECT_EQ(Field(w, id), "") << id;
    qt_test::click(ui::IDOK, w);
  });
  NetInfo(0x7000);
}

TEST_F(InfoDialogs, ComponentInfoShowsTheComponentTheLauncherNames) {
  CompRec* comp = cmp_first();
  ASSERT_NE(comp, nullptr);
  ASSERT_NE(comp->next, nullptr);
  char name[] = "TOL", value[] = "5%", name2[] = "MAKER", value2[] = "Acme";
  att_set(&comp->attributes, name, value);
  att_set(&comp->attributes, name2, value2);
  int32_t rx = 0, ry = 0;
  brd_ref_point_get(&rx, &ry);
  struct Case {
    int16_t rotation;
    int32_t ref_dx;  // the reference point moved right by this
    const char* degrees;
  } cases[] = {{0, 0, "0"}, {5760, 0, "90"}, {-23040, 0, "-360"}, {-23040 + 5760, 0, "-270"},
               {5791, 0, "90"}, {5792, 0, "91"}, {0, 1270000, "0"}};
  for (const Case& c : cases) {
    comp->rotation = c.rotation;
    brd_ref_point_set(rx + c.ref_dx, ry);
    char x[40], y[40];
    coord_format(comp->x - rx - c.ref_dx, x, 1);
    coord_format(comp->y - ry, y, 1);
    answers.then([&](QWidget* w) {
      EXPECT_EQ(Field(w, 1785), comp->refdes);
      EXPECT_EQ(Field(w, 1786), comp->value);
      EXPECT_EQ(Field(w, 1787), comp->shape->name);
      EXPECT_EQ(Field(w, 1788), c.degrees) << c.rotation;
      EXPECT_EQ(Field(w, 1789), x);
      EXPECT_EQ(Field(w, 1790), y);
      auto* grid = qt_test::find<CGridList>(1784, w);
      EXPECT_EQ(grid->GetColumnCount(), 2);
      // The list ascends by name; each row goes in at the top.
      ASSERT_EQ(grid->GetItemCount(), 2);
      EXPECT_EQ(grid->GetItemText(0, 0), "TOL");
      EXPECT_EQ(grid->GetItemText(0, 1), "5%");
      EXPECT_EQ(grid->GetItemText(1, 0), "MAKER");
      EXPECT_EQ(grid->GetItemText(1, 1), "Acme");
      if (c.rotation == 0 && c.ref_dx == 0) Shot(w);
      qt_test::click(ui::IDOK, w);
    });
    dlg_component_info(comp);
  }
  brd_ref_point_set(rx, ry);
  answers.then([&](QWidget* w) {
    EXPECT_EQ(Field(w, 1785), comp->next->refdes);
    EXPECT_EQ(qt_test::find<CGridList>(1784, w)->GetItemCount(), 0);
    qt_test::click(ui::IDOK, w);
  });
  dlg_component_info(comp->next);
  EXPECT_EQ(cmp_at_position(cmp_position_of(comp->next)), comp->next);
  EXPECT_EQ(cmp_at_position(-1), nullptr);
  EXPECT_EQ(shell.dialogs, (std::vector<int32_t>(8, 268)));
}

}  // namespace
