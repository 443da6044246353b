// Board text commands through the scripted shell.
#include "core/board/board_texts.h"

#include <gtest/gtest.h>

#include "core/board/edit_mode.h"

#include "tests/core/board/design_file_fixture.h"

namespace {

// Each pair is checked in both directions: entry i must step forward to entry i + 1, and entry i +
// 1 must step back to entry i. Seven entries give six pairs, and the closing 0 covers the wrap
// from -3 to the start.
TEST_F(DesignFileTest, TextLayersCycleThroughTheStack) {
  lay_count_assign(4);
  // 0, first outer (1), inner 1 (4), inner 2 (3), last outer (2), -3.
  const int32_t cycle[] = {0, 1, 4, 3, 2, -3, 0};
  for (int i = 0; i + 1 < 7; ++i) {
    EXPECT_EQ(txt_layer_next(cycle[i]), cycle[i + 1]) << i;
    EXPECT_EQ(txt_layer_prev(cycle[i + 1]), cycle[i]) << i;
  }
  // With two layers there are no inner ones to visit, so 1 steps straight to 2.
  lay_count_assign(2);
  EXPECT_EQ(txt_layer_next(1), 2);
}

TEST_F(DesignFileTest, PlacedTextOnLayerMinusThreeIsKeptAsLayerZero) {
  ASSERT_EQ(txt_cmd_begin(), 1);
  EXPECT_EQ(core_interaction_state(), 4);
  // Height, width, thickness / 10 (30 is more than 25), layer, degrees.
  shell.answer_dialog(1, {{2540000, 1905000, 30, -3, 90, 1}, {"SILK"}});
  shell.point(1000000, 2000000);
  ASSERT_EQ(txt_place_cmd(), 1);
  TextRec* t = txt_first();
  ASSERT_NE(t, nullptr);
  EXPECT_STREQ(t->text, "SILK");
  // Layer -3 is not stored as such: the record holds layer 0 and a rotation one full turn lower.
  // 90 degrees is 5760, less 23040 gives -17280, and txt_layer reads that pair back as -3.
  EXPECT_EQ(t->layer, 0);
  EXPECT_EQ(t->rotation, 5760 - 23040);
  EXPECT_EQ(txt_layer(t), -3);
  EXPECT_EQ(t->thickness, 250);
  EXPECT_EQ(design_modified(), 1);
  // The begin registered the mode's end: ending the pending mode leaves it.
  edit_mode_end();
  EXPECT_EQ(core_interaction_state(), 0);
}

TEST_F(DesignFileTest, MirroredLayersDrawTheirTextsTurnedBack) {
  // The record is all zero, so the angle comes from the layer alone: a full negative turn on layer
  // 2, nothing on layer 1.
  TextRec t{};
  t.layer = 2;
  EXPECT_EQ(txt_draw_angle(&t), -23040);
  t.layer = 1;
  EXPECT_EQ(txt_draw_angle(&t), 0);
}

TEST_F(DesignFileTest, DeletingATextAsksAndAMissedPickSaysSo) {
  TextRec* t = txt_new();
  t->x = 0, t->y = 0, t->height = 2540000, t->width = 1905000, t->thickness = 100, t->layer = 1;
  std::snprintf(t->text, sizeof t->text, "%s", "ABC");
  txt_insert(t);
  txt_cmd_layer_set(1);
  ASSERT_EQ(txt_cmd_begin(), 1);
  // The answers are queued before the command runs. The first pick misses, its message is closed
  // with OK, and the same call then asks for the second pick.
  shell.point(50000000, 50000000);   // no text there
  shell.point(1000000, 1000000);     // inside "ABC"
  shell.answer_box(1);               // OK to "No text found here"
  shell.answer_box(6);               // Yes to "Delete it?"
  EXPECT_EQ(txt_delete_cmd(), 1);
  EXPECT_EQ(txt_first(), nullptr);
  EXPECT_NE(boxes().find("No text found here"), std::string::npos);
  EXPECT_EQ(design_modified(), 1);
  txt_cmd_end();
}

}  // namespace

namespace {

// Sets no x or y, so it relies on txt_new handing out a record that lies at 0, 0.
TextRec* text_at_origin(const char* s) {
  TextRec* t = txt_new();
  t->height = 2540000, t->width = 1905000, t->thickness = 100, t->layer = 1;
  std::snprintf(t->text, sizeof t->text, "%s", s);
  return txt_insert(t);
}

TEST_F(DesignFileTest, MovedAndEditedTextsKeepTheirRecord) {
  TextRec* t = text_at_origin("ABC");
  txt_cmd_layer_set(1);
  ASSERT_EQ(txt_cmd_begin(), 1);
  shell.point(1000000, 1000000);     // pick
  shell.point(20000000, -5000000);   // new place
  shell.key(27);                     // Escape ends the move
  EXPECT_EQ(txt_move_cmd(), 1);
  EXPECT_EQ(txt_first(), t);
  EXPECT_EQ(t->x, 20000000);
  EXPECT_EQ(t->y, -5000000);
  // This pick lies 1 mm right of and above the new place, as the first pick did at the origin, so
  // it also shows that the moved text is found where it now stands.
  shell.point(21000000, -4000000);
  shell.answer_dialog(1, {{1270000, 1016000, 10, 1, 180, 0}, {"CHANGED"}});
  EXPECT_EQ(txt_edit_cmd(), 1);
  EXPECT_STREQ(t->text, "CHANGED");
  // 180 degrees is 11520. The layer answer is 1 and not -3, so no full turn is taken off.
  EXPECT_EQ(t->rotation, 11520);
  EXPECT_EQ(t->thickness, 100);
  // Still the single text in the list: the edit changed the record in place and added no second
  // one.
  EXPECT_EQ(t->next, nullptr);
  txt_cmd_end();
}

}  // namespace
