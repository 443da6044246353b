#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/core/board/cmp_session_fixture.h"

namespace {

class ComponentTexts : public CmpSession {
 protected:
  // R1 at (10000, 10000) with its reference text 2000 above the origin and
  // its value text 2000 below, both in the component's frame.
  CompRec* r1(int16_t rotation = 0) {
    CompRec* c = place("R1", two_pin(), 10000, 10000, rotation);
    c->ref_text = {0, 2000, 0, 1000, 800, 100};
    c->value_text = {0, -2000, 0, 1000, 800, 100};
    string_copy(c->value, "10K", sizeof c->value);
    return c;
  }
};

TEST_F(ComponentTexts, HiddenValueTextsAreNotPicked) {
  CompRec* c = r1();
  ASSERT_EQ(disp_flags() & DISP_CMP_VALUE, 0u);   // value texts hidden by default
  shell.point(10000, 7900);    // next to the value text
  shell.point(20000, 20000);   // places the reference text
  shell.keys({27, 27});
  EXPECT_EQ(cmp_text_move_cmd(), 1);
  EXPECT_EQ(c->ref_text.dx, 10000);
  EXPECT_EQ(c->ref_text.dy, 10000);
  EXPECT_EQ(c->value_text.dy, -2000);
  EXPECT_TRUE(status_has("Move the text; F2 rotates"));
  EXPECT_TRUE(design_modified());

  disp_flags() |= DISP_CMP_VALUE;
  shell.point(10000, 7900);
  shell.point(10000, 5000);
  shell.key(27);
  cmp_text_move_cmd();
  EXPECT_EQ(c->value_text.dy, -5000);
  EXPECT_TRUE(status_has("alias orient    0"));
}

TEST_F(ComponentTexts, RotateKeyTurnsOnlyWhenPlaced) {
  CompRec* c = r1();
  shell.point(10000, 12000);
  shell.keys({514, 514});
  shell.point(10000, 12500);
  shell.key(27);
  shell.point(10000, 12500);   // the next text: F2, then cancelled
  shell.key(514);
  shell.key(27);
  EXPECT_EQ(cmp_text_move_cmd(), 1);
  EXPECT_EQ(c->ref_text.rotation, 11520);
  EXPECT_EQ(c->ref_text.dy, 2500);
  EXPECT_TRUE(status_has("name orient  180"));
  EXPECT_TRUE(status_has("name orient  270"));   // shown, never stored
  EXPECT_EQ(crsh_count(), 0);                    // no cross-hair drawing left
}

// The placed point is stored in the component's own frame.
TEST_F(ComponentTexts, PlacementTakesTheComponentFrame) {
  CompRec* c = r1(5760);
  c->ref_text.rotation = 5760;
  shell.point(8000, 10000);      // the reference text lies at (8000, 10000) on screen
  shell.point(10100, 10000);     // 100 to the right of the origin
  shell.key(27);
  cmp_text_move_cmd();
  EXPECT_EQ(c->ref_text.dx, 0);
  EXPECT_EQ(c->ref_text.dy, -100);
  EXPECT_TRUE(status_has("name orient   90"));
}

TEST_F(ComponentTexts, NoShownTextOrNoComponentIsError20) {
  shell.point(0, 0);
  EXPECT_EQ(cmp_text_move_cmd(), 0);   // no component
  CompRec* c = r1();
  disp_flags() &= ~(DISP_CMP_REFDES | DISP_CMP_VALUE);
  shell.point(10000, 12000);
  EXPECT_EQ(cmp_text_move_cmd(), 0);
  EXPECT_EQ(box_texts(), (std::vector<std::string>{"Error: No text found here", "Error: No text found here"}));
  EXPECT_EQ(c->ref_text.dy, 2000);
}

// From the component dialog: only the given component's texts, whatever is nearer.
TEST_F(ComponentTexts, DialogMovesTheGivenComponentsText) {
  ShapeRec* s = two_pin();
  CompRec* a = place("R1", s, 0, 0);
  CompRec* b = place("R2", s, 50000, 0);
  const CompText before = b->ref_text;
  shell.point(50000, 0);
  shell.point(1000, 1000);
  shell.key(27);
  EXPECT_EQ(cmp_text_move_component(a), 1);
  EXPECT_EQ(a->ref_text.dx, 1000);
  EXPECT_EQ(b->ref_text.dx, before.dx);
  EXPECT_EQ(b->ref_text.dy, before.dy);
  EXPECT_EQ(cmp_highlighted(), a);   // highlighted with texts again for the dialog
}

}  // namespace
