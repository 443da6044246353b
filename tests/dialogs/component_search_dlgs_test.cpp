// "Search component" (277), "Component list" (289), "Component renumber"
// (112) and "Set global component text size" (310).
#include "core/board/attributes.h"
#include "core/board/component_draw.h"
#include "shared/grid_list.h"
#include "shell/dialogs/component_search_dlgs.h"
#include "tests/dialogs/component_fixture.h"

namespace {
using ComponentMenuDialogs = BoardDialogs;

// Overwrites the core's view window in place. The array is ordered left, bottom, right, top, which
// is not the usual order of pairs of x and y limits.
void set_view_window(int32_t left, int32_t bottom, int32_t right, int32_t top) {
  int32_t* w = core_display_state_edit().view_window;
  w[0] = left;
  w[1] = bottom;
  w[2] = right;
  w[3] = top;
}

TEST_F(ComponentMenuDialogs, SearchFindsTheUpperCasedReferenceAndPansOnlyWhenOutside) {
  CompRec* u1 = cmp_find_by_ref("U1");
  // The zooms field is the number of view moves expected. Button 1 searches and closes the dialog,
  // while 1553 searches and leaves it open.
  struct Case { const char* text; int button; bool inside; int32_t zooms; bool found; } cases[] = {
      {"u1", 1, true, 0, true}, {"u1", 1, false, 1, true}, {"u1", 1553, false, 1, true}, {"NOSUCH", 1, true, 0, false}};
  bool shot = false;
  for (const Case& c : cases) {
    // The recorders and the highlight carry over from one case to the next, so they are cleared to
    // make the counts below belong to a single search.
    shell.zooms.clear();
    shell.boxes.clear();
    cmp_highlight_clear();
    // Either the window is centred on U1 with 1000 to spare on each side, or its lower left corner
    // lies 1000 beyond U1 in both directions, which puts the component outside.
    if (c.inside) set_view_window(u1->x - 1000, u1->y - 1000, u1->x + 1000, u1->y + 1000);
    else set_view_window(u1->x + 1000, u1->y + 1000, u1->x + 5000, u1->y + 5000);
    DialogValues v;
    bool open_after = false;
    const int32_t r = Open(277, v, [&](QWidget* d) {
      for (int id : {1842, 1553, 1, 2}) Control(d, id);
      EXPECT_TRUE(Control(d, 1842)->isEnabled());
      EXPECT_EQ(Control<QComboBox>(d, 1842)->count(), 3);
      Type(d, 1842, c.text);
      if (!shot) Screenshot(d, 277);
      shot = true;
      Press(d, c.button);
      // The state is read before Cancel is pressed. A dialog left open by 1553 must still be ended
      // here, and that is why its result is 0.
      open_after = d->isVisible();
      if (open_after) Press(d, 2);
    });
    EXPECT_EQ(r, c.button == 1 ? 1 : 0) << c.text;
    EXPECT_EQ(open_after, c.button == 1553);
    EXPECT_EQ(static_cast<int32_t>(shell.zooms.size()), c.zooms) << c.text;
    if (c.found) {
      // The typed "u1" has found U1. The component is highlighted and the cursor is placed exactly
      // on its origin, whether or not the view had to move.
      EXPECT_EQ(cmp_highlighted(), u1);
      int32_t x, y;
      cursor_get_pos(&x, &y);
      EXPECT_EQ(std::vector<int32_t>({x, y}), std::vector<int32_t>({u1->x, u1->y}));
      EXPECT_TRUE(shell.boxes.empty());
    } else {
      EXPECT_EQ(box_texts(), std::vector<std::string>{"Unable to find component 'NOSUCH' in design"});
    }
  }
}

// A search leaves the found component highlighted until the next redraw;
// deleting it first must not leave the highlight on freed memory.
TEST_F(ComponentMenuDialogs, ADeletedComponentTakesItsHighlightWithIt) {
  CompRec* u1 = cmp_find_by_ref("U1");
  // Takes the neighbour of U1, or the head of the list when U1 is the last record. The assertion
  // below makes sure that there are two different components.
  CompRec* other = u1->next ? u1->next : cmp_first();
  ASSERT_NE(other, u1);
  cmp_highlight_on(other, 1);
  ASSERT_EQ(cmp_delete(u1), 1);
  EXPECT_EQ(cmp_highlighted(), other);  // another component's highlight stays
  cmp_highlight_clear();
  cmp_highlight_on(other, 1);
  ASSERT_EQ(cmp_delete(other), 1);
  EXPECT_EQ(cmp_highlighted(), nullptr);
  // Clearing and redrawing after the deletion must both cope with there being no highlighted
  // component.
  cmp_highlight_clear();
  cmp_highlight_redraw();
}

TEST_F(ComponentMenuDialogs, ListShowsEveryComponentWithItsValue) {
  DialogValues v;
  EXPECT_EQ(Open(289, v, [](QWidget* d) {
              auto* list = Control<CGridList>(d, 1887);
              // The design's three components are R1, RN1 and U1, so row 2 is U1. Column 0 holds
              // the reference and column 1 the value.
              ASSERT_EQ(list->GetItemCount(), 3);
              EXPECT_EQ(list->GetItemText(0, 0), "R1");
              EXPECT_EQ(list->GetItemText(0, 1), "10K");
              EXPECT_EQ(list->GetItemText(2, 0), "U1");
              Screenshot(d, 289);
              Press(d, 1);
            }),
            1);
}

TEST_F(ComponentMenuDialogs, RenumberPreviewAndMaskAndTheLeastFormRenumbers) {
  // The expected preview follows 235 + 4 * direction + corner: direction 1 with corner 3 gives 235
  // + 4 + 3 = 242, and direction 0 with corner 3 gives 238.
  struct Case { int direction, corner, bitmap; } cases[] = {{1, 0, 239}, {0, 3, 238}, {0, 0, 235}, {1, 3, 242}};
  for (const Case& c : cases) {
    CComponentRenumberDlg least;
    EXPECT_EQ(Open(112, least.values(), [&](QWidget* d) {
                for (int id : {1234, 1235, 1233, 1767, 1553, 1, 2}) Control(d, id);
                EXPECT_EQ(Text(d, 1233), "*");
                Control<QComboBox>(d, 1234)->setCurrentIndex(c.direction);
                Control<QComboBox>(d, 1235)->setCurrentIndex(c.corner);
                // The preview's bitmap number is read from a property of the control, so the test
                // need not compare pixels. Changing the index of either box is enough to update
                // it.
                EXPECT_EQ(Control(d, 1767)->property("bitmap").toInt(), c.bitmap);
                if (c.bitmap == 239) Screenshot(d, 112);
                Press(d, 2);
              }),
              0);
  }
  // r* is taken as R*: R1 (and only the resistors) are renumbered.
  CComponentRenumberDlg least;
  EXPECT_EQ(Open(112, least.values(), [](QWidget* d) {
              Type(d, 1233, "r*");
              Press(d, 1);
            }),
            1);
  EXPECT_EQ(least.values().texts, std::vector<std::string>{"R*"});
  // U1 does not match the mask R*, so it must still be found under its old reference.
  EXPECT_NE(cmp_find_by_ref("U1"), nullptr);
}

TEST_F(ComponentMenuDialogs, TextSizeOpensWithTheDefaultsAndOkSetsThem) {
  // One displayed unit is 25400, so the defaults are a height of 50 and a width of 40, with
  // thickness 12.
  cmp_text_size_set(1270000, 1016000, 12);
  DialogValues v;
  EXPECT_EQ(Open(310, v, [](QWidget* d) {
              EXPECT_EQ(Text(d, 1983), "12");
              Type(d, 1983, "26");
              Press(d, 1);                 // refused: stays open
              EXPECT_TRUE(d->isVisible());
              Type(d, 1983, "15");
              Type(d, 1979, "I 60");
              Screenshot(d, 310);
              Press(d, 1);
            }),
            1);
  int32_t h, w, t;
  cmp_text_size_get(&h, &w, &t);
  // "I 60" becomes 60 * 25400 = 1524000. The width field was not touched and keeps 1016000, and
  // the refused 26 has left no trace.
  EXPECT_EQ(std::vector<int32_t>({h, w, t}), std::vector<int32_t>({1524000, 1016000, 15}));
  // OK also reaches the existing components: R1's reference text holds 150, ten times the 15 that
  // was entered.
  EXPECT_EQ(cmp_find_by_ref("R1")->ref_text.thickness, 150);
}
}  // namespace
