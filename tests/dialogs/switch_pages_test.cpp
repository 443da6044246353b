// "Rule level", "View Items" and "Group".
#include "core/board/component_cmds.h"
#include "core/board/groups.h"
#include "shell/dialogs/switch_pages.h"
#include "shell/view/small_controls.h"
#include "tests/dialogs/prefs_fixture.h"

using SwitchPages = PrefsTest;

// Flips every switch on the page once and checks that each one reaches its own flag bit or
// setting. The four settings kept outside the flag word are set to 1 first, so that the zeros read
// at the end can only come from the clicks.
TEST_F(SwitchPages, ViewItemsWritesEveryValueToItsPlace) {
  // id, the display-flag bit or -1 for a value with its own getter
  struct Item { int id, bit; } items[] = {
      {1275, 7}, {1285, 9}, {1290, 10}, {1314, 17}, {1214, 0}, {1270, 6}, {1266, 5}, {1279, 18}, {1227, 8},
      {1251, 1}, {1254, 3}, {1257, 4}, {1261, 2}, {1295, 11}, {1304, 14}, {1307, 15}};
  disp_set_place_ratsnest(1);
  disp_set_numeric_cursor(1);
  disp_set_pin_highlight(1);
  disp_set_service_lines(1);
  const uint32_t before = disp_flags();
  Open(1, -1, [&](CMyPropSheet* s) {
    Screenshot(s);
    for (const Item& it : items) EXPECT_EQ(Button(s, it.id)->isChecked(), ((before >> it.bit) & 1) != 0) << it.id;
    EXPECT_TRUE(Button(s, 1317)->isChecked());   // ratsnest, numeric cursor, highlight, service lines on
    EXPECT_TRUE(Button(s, 1281)->isChecked());
    EXPECT_TRUE(Button(s, 1650)->isChecked());
    EXPECT_TRUE(Button(s, 1781)->isChecked());
    // Apply is pressed before anything is changed, to show that it causes no redraw; the single
    // redraw recorded at the end belongs to OK.
    Press(s, ui::ID_APPLY_NOW);
    for (const Item& it : items) Button(s, it.id)->click();
    for (int id : {1317, 1281, 1650, 1781}) Button(s, id)->click();
    Press(s, ui::IDOK);
  });
  // The items cover bits 0 to 11, 14, 15, 17 and 18. Comparing the whole word also proves that the
  // remaining bits keep their values.
  uint32_t mask = 0;
  for (const Item& it : items) mask |= 1u << it.bit;
  EXPECT_EQ(disp_flags(), before ^ mask);
  EXPECT_EQ(disp_get_place_ratsnest(), 0);
  EXPECT_EQ(disp_get_numeric_cursor(), 0);
  EXPECT_EQ(disp_get_pin_highlight(), 0);
  EXPECT_EQ(disp_get_service_lines(), 0);
  EXPECT_EQ(redraws, std::vector<int>{1});   // the Apply without a change drew nothing
}

// 0x1C is bits 2, 3 and 4. Clearing the outline, bit 2, disables the other two boxes but leaves
// them checked, and OK still writes them, hence 0x18.
TEST_F(SwitchPages, ComponentOutlineGreysItsTextsButKeepsTheirBits) {
  disp_flags() |= 0x1C;   // outline, refdes, value
  Open(1, -1, [](CMyPropSheet* s) {
    EXPECT_TRUE(Button(s, 1257)->isEnabled());
    Press(s, 1261);
    EXPECT_FALSE(Button(s, 1257)->isEnabled());
    EXPECT_FALSE(Button(s, 1254)->isEnabled());
    EXPECT_TRUE(Button(s, 1257)->isChecked());
    Press(s, ui::IDOK);
  });
  EXPECT_EQ(disp_flags() & 0x1C, 0x18u);
}

TEST_F(SwitchPages, GroupKeepsTheHighBitsAndShowsThePreviewOfItsMask) {
  const int32_t expect[16] = {201, 203, 221, 222, 224, 226, 227, 229, 204, 206, 208, 210, 212, 214, 217, 219};
  for (int m = 0; m < 16; ++m) EXPECT_EQ(CBlckLayer::PreviewBitmap(m), expect[m]);
  // The page edits only the low four bits. They are 0 here, which selects the first preview, 201;
  // pressing 1506 sets bit 1, and the high bits pass through to give 0xF2.
  grp_set_kind_mask(0xF0);
  Open(3, -1, [](CMyPropSheet* s) {
    auto* page = static_cast<CBlckLayer*>(s->GetActivePage());
    ASSERT_TRUE(page->preview()->has_bitmap());   // bitmap 201, all cleared
    Screenshot(s);
    Press(s, 1506);
    EXPECT_TRUE(ApplyEnabled(s));
    Press(s, ui::IDOK);
  });
  EXPECT_EQ(grp_get_kind_mask(), 0xF2);
  EXPECT_TRUE(redraws.empty());
}
