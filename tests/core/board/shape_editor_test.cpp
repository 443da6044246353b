#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/board/component_pads.h"
#include "tests/core/board/shape_editor_fixture.h"

namespace {

using Outline = std::vector<std::tuple<int32_t, int32_t, bool>>;

class ShapeEditor : public ShapeEditorSession {
 protected:
  // Board positions of a component's pins.
  static std::vector<std::pair<int32_t, int32_t>> pins(const CompRec* c) {
    std::vector<std::pair<int32_t, int32_t>> out;
    for (int32_t i = 0; i < c->shape->pad_count; ++i) {
      PadHandle* h = pad_of_pin(c, i);
      out.emplace_back(h ? h->x : -1, h ? h->y : -1);
      if (h) pad_handle_free(h);
    }
    return out;
  }
  // Adds a pad named name at (x, y) with the new-pad settings.
  static void add_pad(const char* name, int32_t x, int32_t y) {
    char n[SHP_NAME_LEN + 1];
    std::strcpy(n, name);
    ASSERT_EQ(shp_place_pads(1, x, y, 1, n, 1, 1, 0, 'I', 0, 'I', ""), 1);
  }
};

// ---- opening and committing ----

TEST_F(ShapeEditor, EditingByNameMovesEveryComponentWithoutAskingWhichOnes) {
  ShapeRec* r = two_pin("R", kG);
  CompRec* r1 = place("R1", r, 0, 0);
  ASSERT_EQ(edit("r"), 1);
  EXPECT_EQ(core_interaction_state(), 5);
  EXPECT_EQ(edit_mode_get_end(), &shp_edit_commit);
  EXPECT_STREQ(shp_edit_buffers().name, "R!0");
  EXPECT_TRUE(shp_edit_temporary() && shp_edit_all_components());
  add_pad("3", 2 * kG, 0);
  shell.answer_box(6);   // keep the changed copy
  leave();
  EXPECT_EQ(questions(), std::vector<std::string>{"Keep the changed copy of this shape?"});
  ShapeRec* now = shp_find("R");
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(r1->shape, now);
  EXPECT_EQ(now->pad_count, 3);
  EXPECT_EQ(shp_find("R!0"), nullptr);
  EXPECT_EQ(core_interaction_state(), 0);
  EXPECT_EQ(edit_mode_get_end(), nullptr);
}

TEST_F(ShapeEditor, EditingByPointingGivesOnlyThatComponentTheNextFreeCopy) {
  ShapeRec* r = two_pin("R", kG);
  CompRec* r1 = place("R1", r, 0, 0);
  CompRec* r2 = place("R2", r, 0, 10 * kG);
  make_shape("R!0", {});   // taken: the copy becomes R!1
  cursor_set_pos(kG / 2, 0);
  ASSERT_EQ(edit("", 513), 1);
  EXPECT_STREQ(shp_edit_buffers().name, "R!1");
  EXPECT_STREQ(shp_edit_picked(), "R1");
  add_pad("3", 2 * kG, 0);
  shell.answer_box(6);   // keep the copy
  shell.answer_box(7);   // not every component
  leave();
  EXPECT_EQ(questions().size(), 2u);
  EXPECT_EQ(r1->shape, shp_find("R!1"));
  EXPECT_EQ(r2->shape, shp_find("R"));
  EXPECT_EQ(shp_find("R")->pad_count, 2);
}

TEST_F(ShapeEditor, UnchangedCopyIsDroppedAndLongNamesInUseAreRefused) {
  struct Case {
    const char* name;
    int32_t opened;
  } cases[] = {{"EIGHTEEN_CHARS_XYZ", 1}, {"NINETEEN_CHARS_WXYZ", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    place(c.name, two_pin(c.name, kG), 0, static_cast<int32_t>(std::strlen(c.name)) * kG);
    EXPECT_EQ(edit(c.name), c.opened);
    leave();
  }
  ASSERT_FALSE(shell.boxes.empty());
  EXPECT_NE(shell.boxes.back().text.find("will exeed the maximum of 20 characters"), std::string::npos);
  std::vector<std::string> names;
  for (ShapeRec* s = shp_first(); s; s = s->next) names.push_back(s->name);
  EXPECT_EQ(names, (std::vector<std::string>{"EIGHTEEN_CHARS_XYZ", "NINETEEN_CHARS_WXYZ"}));
}

TEST_F(ShapeEditor, NewShapeStartsWithTheDefaultLabelsAndItsExtentsAreTheirBoxes) {
  ASSERT_EQ(edit("fresh"), 1);
  const ShapeEditBuffers& b = shp_edit_buffers();
  EXPECT_STREQ(b.name, "FRESH");
  EXPECT_EQ(b.pad_count + b.point_count + b.arc_count, 0);
  EXPECT_EQ(b.name_label.y, 2540000);
  EXPECT_EQ(b.alias_label.y, 5080000);
  int32_t bx[4], x1, y1, x2, y2;
  shp_label_box(b.name_label, "FRESH", &bx[0], &bx[1], &bx[2], &bx[3]);
  shp_edit_extents(&x1, &y1, &x2, &y2);
  int32_t ax1, ay1, ax2, ay2;
  shp_label_box(b.alias_label, "ALIAS", &ax1, &ay1, &ax2, &ay2);
  EXPECT_EQ(x1, std::min(bx[0], ax1));
  EXPECT_EQ(y1, bx[1]);
  EXPECT_EQ(x2, std::max(bx[2], ax2));
  EXPECT_EQ(y2, ay2);
  EXPECT_GT(y2 - y1, 2540000);
  shp_edit_set_changed();
  leave();
  // Stored from outside the editor the same empty shape has the fixed box.
  shp_edit_load(shp_find("FRESH"));
  shp_edit_extents(&x1, &y1, &x2, &y2);
  EXPECT_EQ(std::vector<int32_t>({x1, y1, x2, y2}), std::vector<int32_t>({0, 0, 2116667, 2116667}));
}

// Storing an edit orders the pads anew: the pin-1 pad of the loaded shape
// must stay first, or the components' pins would change pads.
TEST_F(ShapeEditor, ReopenedShapeKeepsItsPinOneFirst) {
  ShapeRec* k = make_shape("K", {{"A", 0, 0}, {"E", kG, 0}}, {}, {}, {}, 1);
  ASSERT_EQ(pin_names(k), (std::vector<std::string>{"E", "A"}));
  ASSERT_EQ(edit("K"), 1);
  add_pad("B", 2 * kG, 0);
  leave();
  EXPECT_EQ(pin_names(shp_find("K")), (std::vector<std::string>{"E", "A", "B"}));
}

// ---- leaving ----

int32_t board_redraw(int32_t, int32_t, int32_t, int32_t) { return 7; }
int32_t board_f8(int32_t) { return 0; }

TEST_F(ShapeEditor, LeavingRestoresTheBoardViewExactly) {
  CoreDisplayState& d = core_display_state_edit();
  d.view_x = -123456;
  d.view_y = 654321;
  d.view_scale = 4321;
  grid_set(635000);
  disp_set_visual_grid(1905000);
  board_unit_set(2);
  disp_flags() = 0x5A5A5;
  disp_set_layer_visible(1, 0);
  disp_set_layer_visible(2, 0);
  RedrawCallback before_cb = scr_set_redraw_callback(board_redraw);
  KeyHandler before_f8 = key_bind(520, board_f8);
  key_reset_defaults();
  KeyHandler default_f8 = key_bind(520, nullptr);
  key_bind(520, default_f8);
  CoreDisplayState saved = d;
  uint32_t flags = disp_flags();

  ASSERT_EQ(edit("fresh"), 1);
  EXPECT_EQ(disp_get_layer_visible(1), 1);
  EXPECT_EQ(disp_get_layer_visible(2), 1);
  EXPECT_EQ(board_unit_get(), 1);
  EXPECT_EQ(scr_set_redraw_callback(shp_edit_redraw_cb), shp_edit_redraw_cb);
  board_unit_set(2);  // the editor keeps its own unit for the next time
  leave();

  EXPECT_EQ(scr_set_redraw_callback(before_cb), board_redraw);
  EXPECT_EQ(d.view_x, saved.view_x);
  EXPECT_EQ(d.view_y, saved.view_y);
  EXPECT_EQ(d.view_scale, saved.view_scale);
  EXPECT_EQ(grid_get(), 635000);
  EXPECT_EQ(disp_get_visual_grid(), 1905000);
  EXPECT_EQ(board_unit_get(), 2);
  EXPECT_EQ(disp_flags(), flags);
  EXPECT_EQ(disp_get_layer_visible(1), 0);
  EXPECT_EQ(disp_get_layer_visible(2), 0);
  EXPECT_EQ(d.rubber_band_color, saved.rubber_band_color);
  EXPECT_EQ(key_bind(520, before_f8), default_f8);
  EXPECT_EQ(core_interaction_state(), 0);
  EXPECT_EQ(shp_edit_buffers().points, nullptr);
}

// ---- origin ----

TEST_F(ShapeEditor, MovingTheOriginShiftsEveryElementAndKeepsTheBoardPins) {
  ShapeRec* s = make_shape("S", {{"1", 0, 0}, {"2", kG, 0}}, {{0 | SHP_NEW_LINE, 0}, {kG, kG}},
                           {{100, 100, 500, 0, 5760}});
  CompRec* u1 = place("U1", s, 10 * kG, 10 * kG);
  auto board_pins = pins(u1);
  ASSERT_EQ(edit("S"), 1);
  ShapeLabel name = shp_edit_buffers().name_label;
  shell.point(3, -3);
  ASSERT_EQ(shp_edit_set_origin(), 1);
  const ShapeEditBuffers& b = shp_edit_buffers();
  ASSERT_EQ(b.pad_count, 2);
  EXPECT_EQ(std::make_pair(b.pads[0].x, b.pads[0].y), std::make_pair(-4, 4));
  EXPECT_EQ(std::make_pair(b.pads[1].x, b.pads[1].y), std::make_pair(kG - 4, 4));
  EXPECT_EQ(outline(), (Outline{{-4, 4, true}, {kG - 4, kG + 4, false}}));
  EXPECT_EQ(std::make_pair(b.arcs[0].cx, b.arcs[0].cy), std::make_pair(96, 104));
  EXPECT_EQ(std::make_pair(b.name_label.x, b.name_label.y), std::make_pair(name.x - 4, name.y + 4));
  EXPECT_EQ(std::make_pair(b.shift_x, b.shift_y), std::make_pair(4, -4));
  shell.answer_box(6);
  leave();
  EXPECT_EQ(u1->shape, shp_find("S"));
  EXPECT_EQ(pins(u1), board_pins);
  EXPECT_EQ(std::make_pair(u1->x, u1->y), std::make_pair(10 * kG + 4, 10 * kG - 4));
}

// ---- outline ----

TEST_F(ShapeEditor, GoingBackAlongASegmentRemovesItAndGoingForwardBringsItBack) {
  ASSERT_EQ(edit("LINES"), 1);
  const int32_t ax = 0, bx = 2 * kG, cx = 4 * kG;
  // A -> B -> C, then back from C to B.
  shell.point(ax, 0);
  shell.point(bx, 0);
  shell.point(cx, 0);
  shell.point(bx, 0);
  shell.keys({27, 27});
  ASSERT_EQ(shp_place_line_cmd(), 1);
  EXPECT_EQ(outline(), (Outline{{ax, 0, true}, {bx, 0, false}}));
  // B -> C once more, started within half a snap grid of B.
  shell.point(bx + 600000, -600000);
  shell.point(cx, 0);
  shell.keys({27, 27});
  ASSERT_EQ(shp_place_line_cmd(), 1);
  EXPECT_EQ(outline(), (Outline{{ax, 0, true}, {bx, 0, false}, {cx, 0, false}}));
  EXPECT_EQ(shp_edit_changed(), 1);
  // A line from a point that is not the last starts a new polyline there.
  shell.point(bx, 0);
  shell.point(bx, 2 * kG);
  shell.keys({27, 27});
  ASSERT_EQ(shp_place_line_cmd(), 1);
  EXPECT_EQ(outline(), (Outline{{ax, 0, true}, {bx, 0, false}, {cx, 0, false}, {bx, 0, true}, {bx, 2 * kG, false}}));
  // Moving C keeps its place in the outline; an odd position is made even.
  shell.point(cx, 0);
  shell.point(cx + 1, kG + 1);
  shell.keys({27, 27});
  ASSERT_EQ(shp_edit_move_cmd(), 1);
  EXPECT_EQ(std::get<0>(outline()[2]), cx);
  EXPECT_EQ(std::get<1>(outline()[2]), kG);
  EXPECT_FALSE(std::get<2>(outline()[2]));
}

TEST_F(ShapeEditor, ArcsAreEnteredAndStoredWithAPositiveSweep) {
  ASSERT_EQ(edit("ARCS"), 1);
  // Arc mode: start (2G, 0), centre (0, 0), end on the positive y axis.
  shell.point(2 * kG, 0);
  shell.point(0, 0);
  shell.point(0, 3 * kG);
  shell.keys({27, 27});
  ASSERT_EQ(shp_place_arc_cmd(), 1);
  const ShapeEditBuffers& b = shp_edit_buffers();
  ASSERT_EQ(b.arc_count, 1);
  EXPECT_EQ(b.arcs[0].cx, 0);
  EXPECT_EQ(b.arcs[0].r, 2 * kG);
  EXPECT_EQ(b.arcs[0].start, 0);
  EXPECT_EQ(b.arcs[0].sweep, 5760);
  // Carried by its start point, turned a quarter clockwise with F2.
  shell.point(2 * kG, 0);
  shell.key(514);
  shell.point(5 * kG, 5 * kG);
  shell.keys({27, 27});
  ASSERT_EQ(shp_edit_move_cmd(), 1);
  EXPECT_EQ(b.arcs[0].start, 17280);
  EXPECT_EQ(b.arcs[0].sweep, 5760);
  EXPECT_EQ(std::make_pair(b.arcs[0].cx, b.arcs[0].cy), std::make_pair(5 * kG, 7 * kG));
  struct Case {
    int32_t start, sweep;
    int16_t stored_start, stored_sweep;
  } cases[] = {{5760, -2880, 2880, 2880}, {11520, 23040, 0, 23040}, {-5760, 11520, -5760, 11520}};
  for (const Case& c : cases) {
    ASSERT_EQ(shp_arc_add(0, 0, 100, c.start, c.sweep), 0);
    EXPECT_EQ(b.arcs[b.arc_count - 1].start, c.stored_start);
    EXPECT_EQ(b.arcs[b.arc_count - 1].sweep, c.stored_sweep);
  }
}

TEST_F(ShapeEditor, TheThousandAndFirstPointIsRefusedBeforeAnythingChanges) {
  ASSERT_EQ(edit("FULL"), 1);
  ShapeEditBuffers& b = shp_edit_buffers();
  struct Case {
    int32_t points;     // one polyline along the x axis
    int32_t from;       // the point the segment leaves
    int32_t result;
    int32_t after;
  } cases[] = {
      {999, 998, 0, 1000},    // the 1000th point fits
      {1000, 999, 1, 1000},   // the 1001st does not
      {999, 500, 1, 999},     // leaving from inside needs a start and an end
      {998, 500, 0, 1000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.points);
    b.point_count = 0;
    for (int32_t i = 0; i < c.points; ++i) b.points[b.point_count++] = {(2 * i * 1000) | (i == 0), 0};
    int32_t x = 2 * c.from * 1000, y = 0;
    ASSERT_EQ(shp_line_start(&x, &y), 0);
    ASSERT_EQ(shp_outline_current(), c.from);
    Outline before = outline();
    size_t boxes = shell.boxes.size();
    EXPECT_EQ(shp_segment_add(x, 5 * kG), c.result);
    EXPECT_EQ(b.point_count, c.after);
    if (c.result) {
      EXPECT_EQ(outline(), before);
      ASSERT_EQ(shell.boxes.size(), boxes + 1);
      EXPECT_NE(shell.boxes.back().text.find("Too many outline points"), std::string::npos);
    }
  }
  // A full outline refuses a new line start as well.
  b.point_count = 1000;
  int32_t x = -kG, y = -kG;
  EXPECT_EQ(shp_line_start(&x, &y), 1);
  EXPECT_EQ(b.point_count, 1000);
}

// Every segment drawn before the tidy is drawn after it.
TEST_F(ShapeEditor, TidyRemovesOnlyZeroLengthSegmentsAndLonePoints) {
  using Pts = std::vector<ShapePoint>;
  const int32_t S = SHP_NEW_LINE;
  struct Case {
    const char* what;
    Pts in;
    Outline out;
  } cases[] = {
      {"zero-length segment", {{0 | S, 0}, {100, 0}, {100, 0}, {200, 0}},
       {{0, 0, true}, {100, 0, false}, {200, 0, false}}},
      {"lone start inside and at the end", {{0 | S, 0}, {100, 0}, {500 | S, 0}, {700 | S, 0}, {800, 0}, {900 | S, 0}},
       {{0, 0, true}, {100, 0, false}, {700, 0, true}, {800, 0, false}}},
      // A closed outline, then a line started from its closing corner.
      {"start on the closing corner",
       {{0 | S, 0}, {100, 0}, {100, 100}, {0, 0}, {0 | S, 0}, {0, 300}},
       {{0, 0, true}, {100, 0, false}, {100, 100, false}, {0, 0, false}, {0, 300, false}}},
      {"start on the end of the polyline before", {{0 | S, 0}, {100, 0}, {100 | S, 0}, {100, 100}},
       {{0, 0, true}, {100, 0, false}, {100, 100, false}}},
  };
  auto segments = [](const Outline& o) {
    std::set<std::tuple<int32_t, int32_t, int32_t, int32_t>> out;
    for (size_t i = 1; i < o.size(); ++i) {
      auto [x1, y1, s1] = o[i - 1];
      auto [x2, y2, s2] = o[i];
      if (!s2 && (x1 != x2 || y1 != y2)) out.insert({x1, y1, x2, y2});
    }
    return out;
  };
  ASSERT_EQ(edit("TIDY"), 1);
  ShapeEditBuffers& b = shp_edit_buffers();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    b.point_count = 0;
    for (const ShapePoint& p : c.in) b.points[b.point_count++] = p;
    Outline before = outline();
    shp_outline_tidy();
    EXPECT_EQ(outline(), c.out);
    EXPECT_EQ(segments(outline()), segments(before));
  }
}

// ---- pads ----

TEST_F(ShapeEditor, RowsOfPadsCountByTheStepAndMoveNamedPads) {
  ASSERT_EQ(edit("ROWS"), 1);
  ShapeEditBuffers& b = shp_edit_buffers();
  char a1[SHP_NAME_LEN + 1] = "A1";
  ASSERT_EQ(shp_place_pads(1, 0, 0, 1, a1, 1, 4, kG, 'I', 0, 'I', "1"), 1);
  char one[SHP_NAME_LEN + 1] = "1";
  ASSERT_EQ(shp_place_pads(1, 0, kG, 3, one, 1, 10, kG, 'M', 0, 'M', "1"), 1);
  std::vector<std::string> names;
  for (int32_t i = 0; i < b.pad_count; ++i) names.push_back(strpool_nth(b.pin_names, i));
  EXPECT_EQ(names, (std::vector<std::string>{"A1", "A2", "A3", "A4", "1", "4", "7", "10"}));
  EXPECT_EQ(b.pads[3].x, 3 * kG);
  EXPECT_EQ(b.pads[7].x, 3 * kG);
  EXPECT_EQ(b.pin1, 0);
  // A name without number moves its one pad along the row; a taken place
  // stops the row with the pads before it placed.
  char plain[SHP_NAME_LEN + 1] = "GND";
  ASSERT_EQ(shp_place_pads(1, 0, 5 * kG, 1, plain, 1, 3, kG, 'I', 0, 'I', ""), 1);
  EXPECT_EQ(b.pad_count, 9);
  EXPECT_EQ(b.pads[8].x, 2 * kG);
  char b1[SHP_NAME_LEN + 1] = "B1";
  EXPECT_EQ(shp_place_pads(1, -2 * kG, 0, 1, b1, 1, 4, kG, 'I', 0, 'I', "1"), 0);
  EXPECT_EQ(b.pad_count, 11);
  EXPECT_EQ(shell.status.back().find("the place is taken") != std::string::npos, true);
}

TEST_F(ShapeEditor, PadRotationKeyCyclesBothSidesOfSurfacePads) {
  ASSERT_EQ(edit("CYCLE"), 1);
  struct Case {
    int32_t code;
    int32_t presses;
    int16_t stored;     // rotation stored after the move
    uint32_t layers;
  } cases[] = {
      {kSurface, 8, 0, 1},       // all eight, back to the start
      {kSurface, 4, 11520, 2},   // -23040 on the bottom side
      {kSurface, 5, 17280, 2},   // -17280
      {kSurface, 3, 5760, 1},
      {kDrilled, 4, 0, 0xFFFFFFFFu},
      {kDrilled, 5, 17280, 0xFFFFFFFFu},
  };
  ShapeEditBuffers& b = shp_edit_buffers();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.presses);
    b.pad_count = 0;
    // A pad move leaves its settings for the next pad: start afresh.
    shp_edit_pad_code_set(c.code);
    shp_edit_pad_layers_set(0xFFFFFFFFu);
    shp_edit_pad_rotation_set(0);
    add_pad("1", 0, 0);
    shell.point(0, 0);                                   // pick the pad
    for (int32_t i = 0; i < c.presses; ++i) shell.key(514);
    shell.point(kG, 0);                                  // its new place
    shell.keys({27, 27});
    ASSERT_EQ(shp_edit_move_cmd(), 1);
    EXPECT_EQ(b.pads[0].x, kG);
    EXPECT_EQ(b.pads[0].rotation, c.stored);
    EXPECT_EQ(b.pads[0].layers, c.layers);
  }
  EXPECT_TRUE(std::any_of(shell.status.begin(), shell.status.end(),
                          [](const std::string& t) { return t.find("Pad 1") == 0 && t.find("Rotation 270") != std::string::npos; }));
}

TEST_F(ShapeEditor, DeletingPadsKeepsThePinOneIndex) {
  struct Case {
    int32_t pin1;
    int32_t deleted;
    int32_t after;
  } cases[] = {{0, 0, -1}, {2, 0, 1}, {1, 2, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.deleted);
    make_shape("P", {{"A", 0, 0}, {"B", kG, 0}, {"C", 2 * kG, 0}});
    ASSERT_EQ(edit("P"), 1);
    ShapeEditBuffers& b = shp_edit_buffers();
    EXPECT_EQ(b.pin1, 0);   // pad 0 of a loaded shape
    b.pin1 = c.pin1;
    int32_t x = b.pads[c.deleted].x;
    shell.point(x, 0);
    shell.answer_box(6);
    shell.key(27);
    ASSERT_EQ(shp_edit_delete_cmd(), 1);
    EXPECT_EQ(b.pad_count, 2);
    EXPECT_EQ(b.pin1, c.after);
    leave();
  }
}

// ---- labels ----

TEST_F(ShapeEditor, LabelsChangeInWholePercentsAndTurnOntoTheTopSide) {
  ASSERT_EQ(edit("LAB"), 1);
  ShapeLabel& l = shp_edit_buffers().name_label;
  l.thickness = 105;
  l.rotation = -23040;   // bottom side
  const int32_t x = l.x, y = l.y;
  shell.point(x, y);
  shell.answer_dialog(1);   // OK with the values shown
  shell.key(27);
  ASSERT_EQ(shp_edit_change_cmd(), 1);
  EXPECT_EQ(l.thickness, 100);
  EXPECT_EQ(l.rotation, -23040);
  shell.point(x, y);        // pick the label
  shell.key(514);           // a quarter turn clockwise brings it to the top side
  shell.point(x + kG, y);
  shell.keys({27, 27});
  ASSERT_EQ(shp_edit_move_cmd(), 1);
  EXPECT_EQ(l.x, x + kG);
  EXPECT_EQ(l.rotation, 17280);
  EXPECT_EQ(shp_edit_changed(), 1);
}

TEST_F(ShapeEditor, APadCentreOnAnOutlineLineIsPickedAsThePad) {
  make_shape("PICK", {{"1", kG, 0}}, {{0 | SHP_NEW_LINE, 0}, {2 * kG, 0}});
  ASSERT_EQ(edit("PICK"), 1);
  int32_t kind = 0;
  void* e = shp_edit_find_element(kG, 0, 31, &kind);
  EXPECT_EQ(kind, SHP_EL_PAD);
  EXPECT_EQ(e, &shp_edit_buffers().pads[0]);
  // Just off the pad, on the line, the outline point wins.
  e = shp_edit_find_element(kG + 2, 0, 31, &kind);
  EXPECT_EQ(kind, SHP_EL_POINT);
  // Inside the name label's box the label is a hit.
  const ShapeLabel& l = shp_edit_buffers().name_label;
  shp_edit_find_element(l.x, l.y, 31, &kind);
  EXPECT_EQ(kind, SHP_EL_NAME);
  // The editor's redraw shows the outline of the buffers.
  RecordingCanvas canvas;
  shell.set_draw_view(&canvas);
  scr_call_redraw_callback(0, 0, 100, 100);
  shell.set_draw_view(nullptr);
  EXPECT_TRUE(std::any_of(canvas.calls.begin(), canvas.calls.end(), [](const std::string& c) {
    return c.find("line 0 0 " + std::to_string(2 * kG) + " 0") == 0;
  }));
}

}  // namespace
