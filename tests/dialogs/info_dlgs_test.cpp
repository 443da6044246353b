// The board information dialogs on the checks fixture board, opened as the
// frame's commands and the object-status launchers open them: counts,
// completion, the statistics grid with a power plane, the net's lengths,
// the component, trace, copper-area, pad and via fields, and the choice
// between two objects.
#include "shell/dialogs/info_dlgs.h"

#include <QLineEdit>
#include <QRadioButton>

#include "core/board/attributes.h"
#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/design_params.h"
#include "core/board/shapes.h"
#include "core/board/layers.h"
#include "core/board/net_table.h"
#include "core/copper/pad_store.h"
#include "core/copper/ratsnest.h"
#include "core/copper/trace_select.h"
#include "core/copper/trace_cmds.h"
#include "core/copper/trace_store.h"
#include "core/services.h"
#include "libs/graph/geo_objects.h"
#include "platform/ui/control_ids.h"
#include "shared/grid_list.h"
#include "tests/dialogs/board_dialogs_fixture.h"
#include "tests/support/geo_helpers.h"

namespace {

// The texts fit (connections - unrouted) * 10000 / connections, cut and not rounded: 2 * 10000 / 3
// = 6666 gives " 66.66 %", and 3 open of 300000 stay at 99.99. No connections count as complete.
// 214748 * 10000 just fits into 32 bits, while the last case needs 10^13. The number is padded to
// six characters.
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
    // The dialogs have to be registered before a test can run them by number through ui_port().
    register_info_dialogs();
    Load("checks/small_board.ddf", "board.ddf");
  }
  // Expects the field to exist and to be read-only. A function with a return value cannot use
  // ASSERT, so a missing field is reported and read as an empty string, and the test goes on.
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
  // The name is copied into a local buffer; snprintf cuts it to 15 characters and always
  // terminates it.
  static uint32_t NetNumber(const char* name) {
    char b[16];
    std::snprintf(b, sizeof b, "%s", name);
    return net_number_by_name(b);
  }
};

TEST_F(InfoDialogs, BoardStatusCountsTheRatsnestAndListsEveryLayerWithThePlane) {
  // Makes the last layer a GND plane, which gives the grid one plane row and the summary a plane
  // to count. Positions run from 0, so the last one is lay_count() - 1.
  dsg_power_net_set(layer_from_position(lay_count() - 1), NetNumber("GND"));
  // The handler is queued before the dialog is opened, because run_dialog returns only once the
  // handler has closed it. The captured references are still alive then.
  answers.then([&](QWidget* w) {
    const RatCounts& c = rat_counts();
    // The pin total is the sum of both counters; the next field shows just the pins that were
    // taken into the ratsnest.
    EXPECT_EQ(Field(w, 1791), std::to_string(c.pins_left_out + c.pins_taken));
    EXPECT_EQ(Field(w, 1001), std::to_string(c.pins_taken));
    EXPECT_EQ(Field(w, 1004), std::to_string(c.connections));
    EXPECT_EQ(Field(w, 1005), std::to_string(c.unrouted));
    EXPECT_EQ(Field(w, 1006), completion_text(c.connections, c.unrouted));
    EXPECT_GT(c.pins_taken, 0);
    auto* grid = qt_test::find<CGridList>(1886, w);
    const int n = lay_count();
    // Rows 0 to n - 1 are the layers and row n + 1 is the summary, which makes n + 2 rows with one
    // between them.
    ASSERT_EQ(grid->GetItemCount(), n + 2);
    int64_t top = 0;
    int32_t areas = 0;
    layer_trace_stats(layer_from_position(0), &top, &areas);
    char len[40];
    EXPECT_EQ(grid->GetItemText(0, 1), trc_len_format(top, len));
    EXPECT_EQ(grid->GetItemText(0, 3), "-");
    // A plane layer shows a dash for its trace length and the net in the last column, where the
    // other layers have the dash.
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

// Zero connections would be the divisor of the completion, so this case must come out as 100
// percent without a division.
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
  // The lengths come split by direction: horizontal, vertical, diagonal, any angle and arc. The
  // dialog's total must be the sum of the five.
  net_lengths_get(sig, &h, &v, &d, &any, &arc, &areas);
  char len[40];
  answers.then([&](QWidget* w) {
    EXPECT_EQ(Field(w, 1799), "SIG");
    EXPECT_EQ(Field(w, 1800), trc_len_format(h, len));
    EXPECT_EQ(Field(w, 1803), trc_len_format(h + v + d + any + arc, len));
    // Without this the sum above could also match on a net that has no traces, with zero on both
    // sides.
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
  // A number without a net record still opens the dialog, with its fields blank.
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
  // The angle is the stored rotation / 64 rounded to whole degrees: 5791 / 64 = 90.48 shows 90,
  // 5792 / 64 = 90.5 shows 91. A component on the bottom keeps its offset here, so -23040 shows as
  // -360 and -17280 as -270.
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
    // Positions are shown relative to the reference point: moving it right by 1.27 mm makes the
    // shown x smaller by 1.27 mm and leaves y alone.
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
  // The last case moved the reference point, so it is put back before the next component is
  // opened.
  brd_ref_point_set(rx, ry);
  answers.then([&](QWidget* w) {
    EXPECT_EQ(Field(w, 1785), comp->next->refdes);
    // The second component has no attributes: its grid must be empty and not keep the rows of the
    // first.
    EXPECT_EQ(qt_test::find<CGridList>(1784, w)->GetItemCount(), 0);
    qt_test::click(ui::IDOK, w);
  });
  dlg_component_info(comp->next);
  // A component's position and the lookup by position are inverse to each other, and a negative
  // position finds nothing.
  EXPECT_EQ(cmp_at_position(cmp_position_of(comp->next)), comp->next);
  EXPECT_EQ(cmp_at_position(-1), nullptr);
  // Seven cases and the second component make eight openings.
  EXPECT_EQ(shell.dialogs, (std::vector<int32_t>(8, 268)));
}

// The fields of an information dialog by id, in the order given.
std::vector<std::string> Fields(QWidget* w, std::initializer_list<int> ids) {
  std::vector<std::string> out;
  for (int id : ids) {
    auto* e = qt_test::find<QLineEdit>(id, w);
    EXPECT_TRUE(e && e->isReadOnly()) << id;
    // A missing field leaves its id in angle brackets, so the list keeps its length and the failed
    // comparison names the field.
    out.push_back(e ? e->text().toStdString() : "<" + std::to_string(id) + ">");
  }
  return out;
}

// Elements added to the fixture board, in mm with the reference point at
// (1 mm, 1 mm), so every position shows 1 mm less.
class ObjectInfo : public InfoDialogs {
 protected:
  // Board coordinates are in nanometres, a million to the millimetre.
  static constexpr int32_t MM = 1000000;
  void SetUp() override {
    InfoDialogs::SetUp();
    // Unit and reference point are global settings: they are saved here and put back in TearDown.
    // Unit 0 shows millimetres, which gives the texts their "M".
    unit_ = board_unit_get();
    board_unit_set(0);
    brd_ref_point_get(&ref_x_, &ref_y_);
    brd_ref_point_set(MM, MM);
    sig_ = NetNumber("SIG");
  }
  void TearDown() override {
    // The copies belong to the fixture and are freed before the base class takes the board down.
    for (TrcHandle* h : kept_) trc_handle_free(h);
    brd_ref_point_set(ref_x_, ref_y_);
    board_unit_set(unit_);
    InfoDialogs::TearDown();
  }
  // Stores a copy of the handle that an insert returned and gives back that copy, so several
  // traces can be held side by side. A failed insert is reported and gives null, which the callers
  // check before use.
  TrcHandle* Keep(TrcHandle* inserted) {
    EXPECT_NE(inserted, nullptr);
    if (!inserted) return nullptr;
    kept_.push_back(trc_handle_copy(trc_handle_alloc(), inserted));
    return kept_.back();
  }
  int32_t ref_x_ = 0, ref_y_ = 0, unit_ = 1;
  uint32_t sig_ = 0;
  std::vector<TrcHandle*> kept_;
};

TEST_F(ObjectInfo, TraceInfoShowsEveryKindWithItsOrderedEndsAndLength) {
  // Centre (5, 5), radius 2, from 0 to 90 degrees (5760 / 64). The ends are (7, 5) and (5, 7), and
  // the length is 2 * pi / 2 = 3.141593 mm.
  GeoArc* quarter = arc_new(5 * MM, 5 * MM, 2 * MM, 0, 5760);
  // The ends are shown in order, whatever the order of the insert: the first trace runs from x = 4
  // to 2 and shows 1 before 3, each less the 1 mm of the reference point. Lengths follow from the
  // ends: 2 by 2 mm gives 2.828427, 3 by 4 mm gives 5.
  struct Case {
    TrcHandle* trace;
    std::vector<std::string> fields;
  } cases[] = {
      {Keep(trc_insert(4 * MM, 3 * MM, 2 * MM, 3 * MM, 1, sig_, 1, 0)),
       {"SIG", "1", "Top", "Horizontal", "Fixed", "M 1.000000", "M 2.000000", "M 3.000000", "M 2.000000",
        "M 2.000000"}},
      {Keep(trc_insert(2 * MM, 7 * MM, 2 * MM, 4 * MM, 2, sig_, 2, TRC_FLAG_VARIABLE)),
       {"SIG", "2", "Bottom", "Vertical", "Variable", "M 1.000000", "M 3.000000", "M 1.000000", "M 6.000000",
        "M 3.000000"}},
      {Keep(trc_insert(11 * MM, 11 * MM, 13 * MM, 13 * MM, 1, TRC_NET_NONE, 1, 0)),
       {"", "1", "Top", "Diagonal 45", "Fixed", "M 10.000000", "M 10.000000", "M 12.000000", "M 12.000000",
        "M 2.828427"}},
      {Keep(trc_insert(11 * MM, 23 * MM, 13 * MM, 21 * MM, 1, sig_, 1, 0)), {"SIG", "1", "Top", "Diagonal 135"}},
      {Keep(trc_insert(1 * MM, 21 * MM, 4 * MM, 25 * MM, 1, sig_, 1, 0)),
       {"SIG", "1", "Top", "Any angle", "Fixed", "M 0.000000", "M 20.000000", "M 3.000000", "M 24.000000",
        "M 5.000000"}},
      {Keep(trc_insert_arc(quarter, 1, sig_, 1, 0)),
       {"SIG", "1", "Top", "Arc", "Fixed", "M 4.000000", "M 6.000000", "M 6.000000", "M 4.000000", "M 3.141593"}},
  };
  // The arc can go before the dialogs open, as the inserted trace does not depend on it.
  arc_free(quarter);
  for (const Case& c : cases) {
    ASSERT_NE(c.trace, nullptr);
    answers.then([&](QWidget* w) {
      std::vector<std::string> f = Fields(w, {1792, 1793, 1794, 1795, 1796, 1797, 1007, 1798});
      // "%8s,%8s": the two coordinates of each end in one field.
      std::vector<std::string> shown(f.begin(), f.begin() + 5);
      // Entries 5 and 6 are the two ends. Each is split at its comma into x and y, and the length
      // in entry 7 follows, which makes ten texts.
      for (int i : {5, 6}) {
        const size_t comma = f[i].find(',');
        shown.push_back(f[i].substr(0, comma));
        shown.push_back(comma == std::string::npos ? "" : f[i].substr(comma + 1));
      }
      shown.push_back(f[7]);
      // A case may list fewer texts than the dialog shows: "Diagonal 135" checks just the first
      // four.
      shown.resize(c.fields.size());
      EXPECT_EQ(shown, c.fields);
      if (&c == &cases[0]) Shot(w);
      qt_test::click(ui::IDOK, w);
    });
    dlg_trace_info(c.trace);
  }
  EXPECT_EQ(shell.dialogs, std::vector<int32_t>(6, 269));
}

TEST_F(ObjectInfo, CopperAreaInfoShowsTheBoxClearanceAndEveryFillPattern) {
  // The last two distances come back in different fields: 508000 as the fill distance "M 0.508000"
  // and 254000 as the clearance "M 0.254000". The box corners (2, 3) and (12, 8) show 1 mm less.
  TrcHandle* area = Keep(trc_area_add(square(2 * MM, 3 * MM, 12 * MM, 8 * MM), nullptr, 1, sig_, 2,
                                      TRC_FLAG_VARIABLE, 0, 508000, 254000, 1));
  ASSERT_NE(area, nullptr);
  // The pattern is written straight into the record, so that one area can show every pattern
  // without being inserted again.
  auto* rec = static_cast<TrcPolyRec*>(area->rec);
  // Pattern 0 is solid: it shows "Filled" in place of a distance and no sample. Patterns 4 and 8
  // are the two slants, and 12 = 4 + 8 shows them crossed.
  struct Case {
    uint8_t pattern;
    const char* text;
    const char* distance;
  } cases[] = {{0, "", "Filled"},          {1, " DDDDDD", "M 0.508000"}, {2, " 333333", "M 0.508000"},
               {3, " EEEEEE", "M 0.508000"}, {4, " //////", "M 0.508000"}, {8, " \\\\\\", "M 0.508000"},
               {12, " XXXXXX", "M 0.508000"}};
  for (const Case& c : cases) {
    rec->pattern = c.pattern;
    answers.then([&](QWidget* w) {
      EXPECT_EQ(Fields(w, {1816, 1817, 1818, 1820, 1822, 1823, 1821, 1799, 1819}),
                (std::vector<std::string>{"SIG", "2", "Top", "Variable", "M 1.000000,M 2.000000",
                                          "M 11.000000,M 7.000000", "M 0.254000", c.text, c.distance}))
          << int{c.pattern};
      if (c.pattern == 8) Shot(w);
      qt_test::click(ui::IDOK, w);
    });
    dlg_copper_area_info(area);
  }
  EXPECT_EQ(std::string(" \\\\\\").size(), 4u);  // a blank and three backslashes
}

TEST_F(ObjectInfo, PadInfoShowsThePinAndEditCodeOpensThePadSizes) {
  PadHandle* pin = pad_find_nearest(-11176000, 0, 100000, 0);
  ASSERT_NE(pin, nullptr);
  ASSERT_NE(pin->rec->comp, nullptr);
  // -5729 / 64 = -89.52, so a negative angle too goes to the nearest degree and is not cut to -89.
  pin->rec->rotation = -5760 + 31;  // rounds to -90
  answers.then([&](QWidget* w) {
    // A minus sign takes the place of the blank after the unit letter: -11.176 - 1 gives
    // "M-12.176000". The last text has one character for each layer, "+" where the pad is present.
    EXPECT_EQ(Fields(w, {1804, 1805, 1806, 1807, 1791, 1808, 1809, 1792}),
              (std::vector<std::string>{"GND", "2", "R1", "1", "-90", "M-12.176000", "M-1.000000", "+-"}));
    Shot(w);
    qt_test::click(1999, w);
  });
  dlg_pad_info(pin);
  // Closed with OK this time, which must not open the preferences: the list below still has the
  // one entry, page 12 with the pad's code 2.
  answers.then([&](QWidget* w) { qt_test::click(ui::IDOK, w); });
  dlg_pad_info(pin);
  EXPECT_EQ(shell.preferences, (std::vector<std::pair<int32_t, int32_t>>{{12, 2}}));
  pad_handle_free(pin);
}

TEST_F(ObjectInfo, ViaInfoNamesTheSpanAndEditCodeOpensTheViaSizes) {
  // The layer count comes first, because the span text describes six layers. The parsed spans take
  // effect with the commit, before via_span_active() is read.
  ASSERT_EQ(lay_count_assign(6), 1);
  int error = 0, column = 0;
  ASSERT_EQ(via_span_parse("((|)+(|)+(|))", &error, &column), 1);
  via_span_commit();
  struct Case {
    uint8_t span;
    const char* type;
  } cases[] = {{3, "Through via"}, {0, "Top to Inner 1"}, {2, "Inner 4 to bottom"}, {1, "Inner 2 to Inner 3"}};
  const ViaSpan* spans = via_span_active();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Each via gets its own y, 2 mm plus the span number, so that no two lie on the same spot.
    // Code 243 is shown as 3, and "Edit code" passes on that same 3.
    PadHandle* via = pad_insert(20 * MM, 2 * MM + c.span * MM, nullptr, sig_, 243, 5760, 2, c.span, 0xFFFFFFFF,
                                PAD_PIN_VIA);
    ASSERT_NE(via, nullptr);
    // The test works on its own copy, which it frees at the end of each round.
    via = pad_handle_copy(pad_handle_alloc(), via);
    const std::string y = "M " + std::to_string(1 + c.span) + ".000000";
    std::string mask(6, '-');
    // One character per layer position with Top at 0: the span from Inner 2 to Inner 3 covers 2
    // and 3 and gives "--++--".
    for (int p = spans[c.span].first; p <= spans[c.span].last; ++p) mask[p] = '+';
    answers.then([&](QWidget* w) {
      EXPECT_EQ(Fields(w, {1810, 1811, 1812, 1813, 1835, 1836, 1814, 1815}),
                (std::vector<std::string>{"SIG", "3", "2", "90", "M 19.000000", y, c.type, mask}));
      if (c.span == 1) Shot(w);
      // Only the through via presses "Edit code", so exactly one call for page 13 is expected
      // after four dialogs.
      qt_test::click(c.span == 3 ? 2000 : ui::IDOK, w);
    });
    dlg_via_info(via);
    pad_handle_free(via);
  }
  EXPECT_EQ(shell.preferences, (std::vector<std::pair<int32_t, int32_t>>{{13, 3}}));
}

TEST_F(ObjectInfo, ChangeObjectSelectionOffersBothTextsAndReturnsTheChoice) {
  // The first choice is preselected, so OK without a click returns 1. Cancel returns 0 even after
  // the second radio was clicked.
  struct Case {
    int radio;  // 0 none clicked, else the radio's id
    int button;
    int32_t result;
  } cases[] = {{0, ui::IDOK, 1}, {1783, ui::IDOK, 2}, {1782, ui::IDOK, 1}, {1783, ui::IDCANCEL, 0}};
  for (const Case& c : cases) {
    answers.then([&](QWidget* w) {
      EXPECT_EQ(qt_test::find<QRadioButton>(1782, w)->text(), "Component");
      EXPECT_EQ(qt_test::find<QRadioButton>(1783, w)->text(), "Copper area");
      EXPECT_TRUE(qt_test::find<QRadioButton>(1782, w)->isChecked());
      if (c.radio) qt_test::find<QRadioButton>(c.radio, w)->click();
      if (c.radio == 1783 && c.button == ui::IDOK) Shot(w);
      qt_test::click(c.button, w);
    });
    EXPECT_EQ(dlg_choose_object("Component", "Copper area"), c.result) << c.radio << " " << c.button;
  }
}

// "&Object status" as the frame runs it: each picked point shows the
// dialog of what lies there, until the pick is cancelled.
TEST_F(ObjectInfo, ObjectStatusShowsTheDialogOfWhatLiesAtEachPoint) {
  // Runs from x = 4 to 8 mm, so the third point at (6, 3) lies in its middle.
  Keep(trc_insert(4 * MM, 3 * MM, 8 * MM, 3 * MM, 1, sig_, 1, 0));
  shell.point(3000000, -800000);   // the fixture's ground via
  shell.point(-11176000, 0);       // pin 1 of R1
  shell.point(6 * MM, 3 * MM);     // the trace
  // Escape ends the picking; the command would otherwise ask for a fourth point.
  shell.key(27);
  // The answers are queued in the order of the points: via, pin, trace. A wrong hit opens another
  // dialog and fails on its fields.
  answers.then([&](QWidget* w) {
    EXPECT_EQ(Fields(w, {1810, 1811, 1835, 1836}),
              (std::vector<std::string>{"GND", "0", "M 2.000000", "M-1.800000"}));
    qt_test::click(ui::IDOK, w);
  });
  answers.then([&](QWidget* w) {
    EXPECT_EQ(Fields(w, {1806, 1807}), (std::vector<std::string>{"R1", "1"}));
    qt_test::click(ui::IDOK, w);
  });
  answers.then([&](QWidget* w) {
    EXPECT_EQ(Fields(w, {1792, 1795, 1798}), (std::vector<std::string>{"SIG", "Horizontal", "M 4.000000"}));
    qt_test::click(ui::IDOK, w);
  });
  input_set_closing(0);
  // The command picks its objects within trace mode, so it is run between begin and end.
  ASSERT_EQ(trc_mode_begin(), 1);
  obj_info_cmd();
  trc_mode_end();
  EXPECT_EQ(shell.dialogs, (std::vector<int32_t>{272, 271, 269}));
}

}  // namespace
