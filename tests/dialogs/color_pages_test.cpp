// "Layers && Colors" and "Draw Modes".
#include "core/board/layers.h"
#include "shell/dialogs/color_pages.h"
#include "shell/display_colours.h"
#include "shell/view/color_palette.h"
#include "shell/view_styles.h"
#include "tests/dialogs/prefs_fixture.h"

using ColorPages = PrefsTest;

namespace {
// Gives null when the control is not a CColorSwatch. The callers dereference the result at once,
// so the id must belong to a swatch.
CColorSwatch* swatch(CMyPropSheet* s, int id) { return dynamic_cast<CColorSwatch*>(PrefsTest::Control<QWidget>(s, id)); }
}

TEST_F(ColorPages, TwoLayersSwitchOnlyTheirOwnButStoreEveryColour) {
  ASSERT_EQ(lay_count(), 2);
  CPaletteColors::Array palette;
  CPaletteColors::Load(palette);
  // Layer 3 is made visible beforehand so that the check after OK can tell whether the page
  // touched a layer it has no active row for.
  disp_set_layer_visible(3, 1);
  Open(4, -1, [&](CMyPropSheet* s) {
    Screenshot(s);
    EXPECT_TRUE(Button(s, 1683)->isEnabled());
    EXPECT_TRUE(Button(s, 1591)->isEnabled());
    EXPECT_FALSE(Button(s, 1561)->isEnabled());
    EXPECT_FALSE(Button(s, 1561)->isChecked());   // rows of missing layers stay off
    // A hidden layer's colour alone is no change.
    swatch(s, 1593)->colour = palette[9];
    // The swatch's colour was written directly, so the test calls OnChange itself to let the page
    // judge whether Apply should be enabled.
    static_cast<PrefPage*>(s->GetActivePage())->OnChange();
    EXPECT_FALSE(ApplyEnabled(s));
    // Not a palette colour: the nearest entry is stored.
    COLORREF near6 = palette[6] + 1;
    swatch(s, 1592)->colour = near6;
    static_cast<PrefPage*>(s->GetActivePage())->OnChange();
    EXPECT_TRUE(ApplyEnabled(s));
    Press(s, 1591);   // bottom hidden
    Press(s, ui::IDOK);
  });
  // The expected index is computed with FindNearest instead of being written as 6, so the test
  // does not depend on how closely the palette entries lie together.
  EXPECT_EQ(disp_get_layer_color(1), CPaletteColors::FindNearest(palette, palette[6] + 1));
  // The colour that did not enable Apply is stored all the same once OK is pressed: entry 9 comes
  // back as index 9.
  EXPECT_EQ(disp_get_layer_color(lay_num_to_index(1)), 9);
  EXPECT_EQ(disp_get_layer_visible(2), 0);
  EXPECT_EQ(disp_get_layer_visible(3), 1);   // inner layers' visibility untouched
  EXPECT_EQ(redraws, std::vector<int>{1});
}

TEST_F(ColorPages, ItemColoursAndTheBackground) {
  CPaletteColors::Array palette;
  CPaletteColors::Load(palette);
  Open(4, -1, [&](CMyPropSheet* s) {
    // The order matters: the swatch at position i here belongs to the getter at position i in the
    // table below. Each item gets a palette index of its own, 20 to 29.
    const int ids[10] = {1639, 1638, 1649, 1651, 1644, 1636, 1640, 1642, 1643, 1645};
    for (int i = 0; i < 10; ++i) swatch(s, ids[i])->colour = palette[static_cast<size_t>(20 + i)];
    // The background is kept as the colour value itself, not as a palette index, so 0x123456 must
    // come back exactly.
    swatch(s, 1646)->colour = 0x123456;
    static_cast<PrefPage*>(s->GetActivePage())->OnChange();
    Press(s, ui::IDOK);
  });
  int32_t (*getters[10])() = {disp_get_pad_connected_color, disp_get_pad_unconnected_color,
                              disp_get_pad_unconn_top_color, disp_get_pad_unconn_bottom_color,
                              disp_get_via_color, disp_get_drill_color, disp_get_force_vector_color,
                              disp_get_mark_color, disp_get_ratsnest_color, disp_get_ghost_color};
  // FindNearest is applied to the expected side too, because a colour that occurs twice in the
  // palette could be stored under the other index.
  for (int i = 0; i < 10; ++i) EXPECT_EQ(getters[i](), CPaletteColors::FindNearest(palette, palette[static_cast<size_t>(20 + i)])) << i;
  EXPECT_EQ(scr_get_background_color(), 0x123456u);
}

TEST_F(ColorPages, DrawModesTakeTheirBitsAndStyles) {
  view_pan_step() = 12;   // not in the list: shown as "2"
  // This bit belongs to none of the choices made below and must survive OK. Together with bits 11
  // and 0 the expected result is 0x10801.
  disp_draw_modes() = 0x10000;
  // The bit is cleared first, so that finding it set at the end proves the dialog did it.
  disp_flags() &= ~(1u << 16);
  Open(5, -1, [](CMyPropSheet* s) {
    Screenshot(s);
    EXPECT_EQ(Control<QComboBox>(s, 1745)->currentText(), "2");
    Choose(s, 1661, 1);   // copper areas OR
    Choose(s, 1687, 1);
    Choose(s, 1281, 1);   // cross
    Choose(s, 1685, 2);
    Choose(s, 1686, 0);
    Choose(s, 1746, 1);
    Press(s, 1663);
    Press(s, ui::IDOK);
  });
  EXPECT_EQ(disp_draw_modes(), 0x10000u | (1u << 11) | 1u);
  // The box was not touched, yet OK stores what it showed, so the unlisted 12 has become 2.
  EXPECT_EQ(view_pan_step(), 2);
  EXPECT_EQ(disp_drill_marks(), 1);
  EXPECT_EQ(disp_fill_style(), 2);
  EXPECT_EQ(disp_pin_marks(), 0);
  EXPECT_EQ(netimport_followup(), 1);   // the import's automatic display
  EXPECT_NE(disp_flags() & (1u << 16), 0u);
  // Both values live outside this test and were changed by it, so they are set again for the tests
  // that follow.
  view_pan_step() = 4;
  netimport_followup_set(3);
}
