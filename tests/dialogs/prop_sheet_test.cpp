// The Options sheet: its page order, the page clamp, the page memory and
// the Apply button following the pages' changes.
#include "core/board/groups.h"
#include "tests/dialogs/prefs_fixture.h"

using PrefsSheet = PrefsTest;

// Opens the Options sheet through the fixture and acts on it from a callback that has to press OK
// or Cancel, since the call returns when the sheet ends. State that outlives a run is the
// remembered page and the core's settings.
TEST_F(PrefsSheet, PagesInTheirOrderUnderTheCaptionOptions) {
  Open(1, -1, [](CMyPropSheet* s) {
    EXPECT_EQ(s->windowTitle(), "Options");
    const char* titles[] = {"Rule level",     "View Items",      "Traces && Vias", "Group",
                            "Layers && Colors", "Draw Modes",    "Libraries",      "Files && paths",
                            "Board settings", "System settings", "Design rules",   "Trace sizes"};
    const int templates[] = {153, 157, 155, 172, 218, 220, 246, 251, 160, 309, 304, 162};
    ASSERT_GE(s->GetPageCount(), 12);
    for (int i = 0; i < 12; ++i) {
      EXPECT_EQ(s->GetPage(i)->Caption(), titles[i]);
      EXPECT_EQ(ui::id_of(s->GetPage(i)), templates[i]);
    }
    Press(s, ui::IDCANCEL);
  });
}

TEST_F(PrefsSheet, PageOutOfRangeOpensTheFirstAndACodeOnOtherPagesDoesNothing) {
  // Pages 14 and -5 fall back to page 0, while 3 and 11 open as asked.
  struct Case { int page, code, shown; } cases[] = {{14, -1, 0}, {-5, -1, 0}, {0, -1, 0}, {3, 7, 3}, {11, -1, 11}};
  for (const Case& c : cases) {
    int shown = -1;
    Open(c.page, c.code, [&](CMyPropSheet* s) {
      shown = s->GetActiveIndex();
      Press(s, ui::IDCANCEL);
    });
    EXPECT_EQ(shown, c.shown) << c.page;
  }
}

TEST_F(PrefsSheet, OkRemembersThePageItClosedOnAndCancelKeepsTheOld) {
  remembered = 5;
  auto switch_to_9 = [](int end) {
    return [end](CMyPropSheet* s) {
      EXPECT_EQ(s->GetActiveIndex(), 5);
      s->SetActivePage(9);
      Press(s, end);
    };
  };
  // Cancel has to run first: the callback expects to start on page 5, which holds for the second
  // run because the first did not store 9.
  EXPECT_EQ(Open(remembered, -1, switch_to_9(ui::IDCANCEL)), ui::IDCANCEL);
  EXPECT_EQ(remembered, 5);
  EXPECT_EQ(Open(remembered, -1, switch_to_9(ui::IDOK)), ui::IDOK);
  EXPECT_EQ(remembered, 9);
}

TEST_F(PrefsSheet, ApplyFollowsARealChangeAndAppliesOnlyPagesThatWereShown) {
  drc_set_rule_level(1);
  grp_set_kind_mask(0xF0);
  Open(0, -1, [](CMyPropSheet* s) {
    EXPECT_FALSE(ApplyEnabled(s));
    EXPECT_TRUE(Button(s, 1205)->isChecked());   // "Overrule"
    Screenshot(s);
    Press(s, 1208);
    EXPECT_TRUE(ApplyEnabled(s));
    // Going back to the level the page opened with disables Apply again, so the button follows the
    // difference in value, not the mere click.
    Press(s, 1205);
    EXPECT_FALSE(ApplyEnabled(s));
    Press(s, 1202);
    Press(s, ui::ID_APPLY_NOW);
    EXPECT_EQ(drc_get_rule_level(), 0);
    EXPECT_FALSE(ApplyEnabled(s));
    // Leaves a change unapplied, so the level read after Cancel tells an applied value from a
    // dropped one.
    Press(s, 1208);
    Press(s, ui::IDCANCEL);
  });
  EXPECT_EQ(drc_get_rule_level(), 0);   // applied before Cancel stays
  EXPECT_EQ(grp_get_kind_mask(), 0xF0); // the Group page was never shown
}
