/*
 * Builds and runs two preference pages: one for layer visibility and display colours, one for
 * drawing modes. Both follow one cycle: OnInitDialog reads the display settings into member arrays
 * and takes a snapshot, Exchange moves the members to and from the controls, and OnApply writes
 * the settings if they differ from the snapshot, renews it and asks for a redraw. On the colour
 * page the swatches themselves hold the colours, while the settings store palette indices, so
 * colours are looked up in the palette on loading and matched to the nearest entry on applying.
 * The background is the exception and stays a plain colour value.
 */
#include "shell/dialogs/color_pages.h"

#include <QCheckBox>

#include "core/board/layers.h"
#include "core/services.h"
#include "platform/ui/control_ids.h"
#include "shell/dialogs/prop_sheet.h"
#include "shell/display_colours.h"
#include "shell/view/color_palette.h"
#include "shell/view_styles.h"

// ---- Layers && Colors ----

namespace {
// Rows: top, bottom, inner 1 to 30, then silk top and silk bottom.
constexpr int kVisibleIds[CPrefColor::kLayers + 2] = {
    1683, 1591, 1561, 1562, 1563, 1564, 1565, 1566, 1567, 1568, 1569, 1570, 1571, 1572,
    1573, 1574, 1575, 1576, 1577, 1578, 1579, 1580, 1581, 1590, 1582, 1583, 1584, 1585,
    1586, 1587, 1588, 1589, 1219, 1217};
// The first 34 entries follow the row order of kVisibleIds, then comes one swatch per entry of
// kItemColours in that table's order, then the background. Swatches are found by position, so the
// tables must be reordered together.
constexpr int kSwatchIds[CPrefColor::kSwatches] = {
    1592, 1623, 1593, 1594, 1595, 1596, 1597, 1598, 1599, 1600, 1601, 1602, 1603, 1604,
    1605, 1606, 1608, 1607, 1609, 1610, 1611, 1612, 1613, 1614, 1615, 1616, 1617, 1618,
    1619, 1620, 1621, 1622, 1634, 1635,
    // item colours, the background last
    1639, 1638, 1649, 1651, 1644, 1636, 1640, 1642, 1643, 1645, 1646};
// With 32 layers the silk rows are 32 and 33 and the item colours start at 34; kSwatches is 45,
// which puts the background at 44.
constexpr int kSilk = CPrefColor::kLayers, kFirstItem = CPrefColor::kLayers + 2;
constexpr int kBackground = CPrefColor::kSwatches - 1;

// Getter and setter exchange a palette index, not a colour; OnInitDialog and OnApply translate
// between the two.
struct ItemColour {
  const char* text;
  int32_t (*get)();
  void (*set)(int32_t);
};
// One entry less than kItems, because the background has no palette index and is handled apart.
// Entry i belongs to swatch kFirstItem + i, so Vias, entry 4, is swatch 38.
constexpr ItemColour kItemColours[CPrefColor::kItems - 1] = {
    {"Connected pads", disp_get_pad_connected_color, disp_set_pad_connected_color},
    {"Unconnected pads", disp_get_pad_unconnected_color, disp_set_pad_unconnected_color},
    {"Unconnected pads top", disp_get_pad_unconn_top_color, disp_set_pad_unconn_top_color},
    {"Unconnected pads bottom", disp_get_pad_unconn_bottom_color, disp_set_pad_unconn_bottom_color},
    {"Vias", disp_get_via_color, disp_set_via_color},
    {"Drill", disp_get_drill_color, disp_set_drill_color},
    {"Force vectors", disp_get_force_vector_color, disp_set_force_vector_color},
    {"Marked", disp_get_mark_color, disp_set_mark_color},
    {"Service lines", disp_get_ratsnest_color, disp_set_ratsnest_color},
    {"Ghost color", disp_get_ghost_color, disp_set_ghost_color},
};

// The internal layer number of row r (0 top, 1 bottom, then inner r - 1).
int layer_of_row(int r) { return r == 0 ? 1 : r == 1 ? 2 : lay_num_to_index(r - 1); }
// Row r is a layer the design has.
bool row_exists(int r) { return r < lay_count(); }
}  // namespace

CPrefColor::CPrefColor() : PrefPage(218, "Layers && Colors") {
  group("Layers", 7, 4, 160, 204);
  for (int r = 0; r < kLayers + 2; ++r) {
    // Rows 0 and 1 are the outer layers, so inner layer n sits at row n + 1: row 2 is Inner 1 and
    // row 31 is Inner 30.
    QString name = r == 0 ? "Top layer" : r == 1 ? "Bottom" : r == kSilk ? "Silk Top"
                 : r == kSilk + 1 ? "Silk Bottom" : QString("Inner %1").arg(r - 1);
    // The 34 rows fill two columns of 17; row 17, Inner 16, starts the second one.
    const int col = r < 17 ? 0 : 1, row = r < 17 ? r : r - 17;
    const int x = 12 + col * 78, y = 14 + row * 11;
    check(kVisibleIds[r], name, x, y, 56, 10);
    swatches_[static_cast<size_t>(r)] = ui::place(this, new CColorSwatch, kSwatchIds[r], x + 58, y, 16, 9);
  }
  group("Items", 171, 4, 122, 204);
  for (int i = 0; i < kItems; ++i) {
    const int y = 14 + i * 13;
    // The last item lies past the end of kItemColours, so the background must be singled out
    // before the table is read.
    label(i == kItems - 1 ? "Background color" : kItemColours[i].text, 176, y + 1, 94, 9);
    swatches_[static_cast<size_t>(kFirstItem + i)] =
        ui::place(this, new CColorSwatch, kSwatchIds[kFirstItem + i], 272, y, 16, 9);
  }
  label("Pad highlight, Ratsnest, Service lines and Histograms use the same control !", 176, 158, 112, 26);
  label("Pad highlight, Ratsnest,\nService lines, Histograms }", 176, 186, 112, 18);
}

bool CPrefColor::OnInitDialog() {
  const int count = lay_count();
  // Row 0 stays enabled whatever the count is. With four layers Top, Bottom, Inner 1 and Inner 2
  // can be switched.
  for (int r = 0; r < kLayers; ++r)
    ui::control<QWidget>(this, kVisibleIds[r])->setEnabled(r == 0 || r < count);
  silk_shown_[0] = disp_get_silk_top_shown() != 0;
  silk_shown_[1] = disp_get_silk_bottom_shown() != 0;
  // Rows without a layer stay 0 here and in the snapshot, and their boxes are disabled.
  visible_.fill(0);
  for (int r = 0; r < kLayers; ++r)
    if (row_exists(r)) visible_[static_cast<size_t>(r)] = disp_get_layer_visible(layer_of_row(r)) != 0;
  CPaletteColors::Array palette;
  CPaletteColors::Load(palette);
  // Colours are read for all 32 layer rows, also for those the design does not have. The branches
  // follow the swatch ranges 0 to 31, 32, 33 and 34 to 43; for the background, 44, index is not
  // used.
  for (int i = 0; i < kSwatches; ++i) {
    int32_t index = 0;
    if (i < kLayers) index = disp_get_layer_color(layer_of_row(i));
    else if (i == kSilk) index = disp_get_silk_top_color();
    else if (i == kSilk + 1) index = disp_get_silk_bottom_color();
    else if (i != kBackground) index = kItemColours[i - kFirstItem].get();
    CColorSwatch* s = swatches_[static_cast<size_t>(i)];
    s->colour = i == kBackground ? scr_get_background_color() : CPaletteColors::GetAt(palette, index);
    s->edit_kind = i == kBackground ? 2 : 0;
    s->update_window = this;
    s->SetGroup(kSwatchIds, kSwatches);
  }
  // Must follow the swatch loop, because Take reads the colours from the swatches; taken earlier,
  // the page would count as changed at once.
  snapshot_ = Take();
  UpdateData(false);
  return true;
}

// The check box values come from the members, as Exchange last left them, but the colours straight
// from the swatches.
CPrefColor::Snapshot CPrefColor::Take() const {
  Snapshot s;
  s.visible = visible_;
  s.silk_shown[0] = silk_shown_[0];
  s.silk_shown[1] = silk_shown_[1];
  for (int i = 0; i < kSwatches; ++i) s.colours[static_cast<size_t>(i)] = swatches_[static_cast<size_t>(i)]->colour;
  return s;
}

// Carries the check boxes alone; a colour chosen in a swatch needs no transfer, since Take and
// OnApply read the swatch itself.
void CPrefColor::Exchange(ui::DataExchange& dx) {
  for (int r = 0; r < kLayers; ++r) dx.check(kVisibleIds[r], visible_[static_cast<size_t>(r)]);
  dx.check(kVisibleIds[kSilk], silk_shown_[0]);
  dx.check(kVisibleIds[kSilk + 1], silk_shown_[1]);
}

// A new colour counts for a layer or silk side that is shown, and in any case for an item or the
// background. Hiding a layer and recolouring it counts through the visibility test.
bool CPrefColor::IsChanged() const {
  const Snapshot now = Take();
  for (int r = 0; r < kLayers; ++r) {
    const size_t i = static_cast<size_t>(r);
    if (row_exists(r) && now.visible[i] != snapshot_.visible[i]) return true;
    // A colour change on a hidden layer does not count by itself.
    if (now.visible[i] && now.colours[i] != snapshot_.colours[i]) return true;
  }
  for (int k = 0; k < 2; ++k) {
    const size_t i = static_cast<size_t>(kSilk + k);
    if (now.silk_shown[k] != snapshot_.silk_shown[k]) return true;
    if (now.silk_shown[k] && now.colours[i] != snapshot_.colours[i]) return true;
  }
  for (int i = kFirstItem; i < kSwatches; ++i)
    if (now.colours[static_cast<size_t>(i)] != snapshot_.colours[static_cast<size_t>(i)]) return true;
  return false;
}

// Writes the whole page once something counts as changed, so a new colour on a hidden layer is
// stored along with another change.
bool CPrefColor::OnApply() {
  if (IsChanged()) {
    disp_set_silk_top_shown(silk_shown_[0]);
    disp_set_silk_bottom_shown(silk_shown_[1]);
    // Visibility goes out just for layers the design has, while the colours below go out for all
    // 32 rows, as they were read.
    for (int r = 0; r < kLayers; ++r)
      if (row_exists(r)) disp_set_layer_visible(layer_of_row(r), visible_[static_cast<size_t>(r)]);
    CPaletteColors::Array palette;
    CPaletteColors::Load(palette);
    // The settings hold palette indices, so each swatch colour is replaced by the index of its
    // closest palette entry.
    auto nearest = [&](int i) { return CPaletteColors::FindNearest(palette, swatches_[static_cast<size_t>(i)]->colour); };
    for (int r = 0; r < kLayers; ++r) disp_set_layer_color(layer_of_row(r), nearest(r));
    disp_set_silk_top_color(nearest(kSilk));
    disp_set_silk_bottom_color(nearest(kSilk + 1));
    for (int i = 0; i < kItems - 1; ++i) kItemColours[i].set(nearest(kFirstItem + i));
    const COLORREF background = swatches_[kBackground]->colour;
    // Without a view only the stored colour changes.
    if (pref_frame().set_background) {
      pref_frame().set_background(background);
      frame_redraw();
    } else {
      scr_set_background_color(background);
    }
    // The applied state becomes the basis for IsChanged, so a second Apply without edits writes
    // nothing.
    snapshot_ = Take();
    pref_request_redraw();
  }
  SetModified(false);
  return true;
}

// ---- Draw Modes ----

namespace {
// Positions in v_. kDrill to kAuto must stay consecutive and in the order of the combo ids in
// Exchange, which counts up from kDrill. kFirstBit is 7, and 13 mode bits from there make up the
// 20 values.
enum { kFilled, kWysiwyg, kDrill, kArea, kPinMark, kPan, kAuto, kFirstBit };
// An item has the same position here, in kModeCaptions and in the bits of disp_draw_modes: Traces
// is position 3 and so bit 3, value 8.
constexpr int kModeLists[13] = {1687, 1688, 1689, 1690, 1691, 1692, 1693, 1694, 1695, 1696, 1659, 1661, 1657};
constexpr const char* kModeCaptions[13] = {"Component outline", "Component text", "Component pins",
                                           "Traces", "Text", "Pin highlight", "Rats nest",
                                           "Service lines", "Text markers", "Force Vectors",
                                           "Histogram", "Copper Areas", "Clearance"};
constexpr uint32_t kWysiwygBit = 1u << 16;

QComboBox* fill(QComboBox* c, std::initializer_list<const char*> items) {
  for (const char* i : items) c->addItem(i);
  return c;
}
}  // namespace

CPrefDrawModes::CPrefDrawModes() : PrefPage(220, "Draw Modes") {
  group("Draw modes", 7, 4, 130, 204);
  check(1665, "Filled traces", 15, 16, 110);
  check(1663, "WYSIWYG text", 15, 30, 110);
  struct Row { int id; const char* caption; std::initializer_list<const char*> items; };
  // Exchange passes combo positions, and these are stored as they are except for Panstep, so
  // reordering the items would change what a stored setting means.
  const Row rows[5] = {{1281, "Drillmarks", {"None", "Cross", "Holes"}},
                       {1685, "Copper Areas", {"Minimized", "Real", "None"}},
                       {1686, "Pinmark", {"Square", "Cross"}},
                       {1745, "Panstep", {"2", "3", "4", "5", "6", "7", "8", "9", "10"}},
                       {1746, "Auto Display", {"None", "RatsNest", "ForceVect", "Both"}}};
  for (int i = 0; i < 5; ++i) {
    label(rows[i].caption, 15, 50 + i * 18, 50);
    fill(list(rows[i].id, 67, 48 + i * 18, 62), rows[i].items);
  }
  group("Draw OR/XOR", 143, 4, 150, 204);
  for (int i = 0; i < 13; ++i) {
    label(kModeCaptions[i], 151, 16 + i * 14, 80);
    // The order gives the bit: position 0, XOR, is a clear bit and position 1, OR, a set one.
    fill(list(kModeLists[i], 233, 14 + i * 14, 52), {"XOR", "OR"});
  }
}

bool CPrefDrawModes::OnInitDialog() {
  v_[kFilled] = disp_get_filled_traces() > 0;
  v_[kWysiwyg] = (disp_flags() & kWysiwygBit) != 0;
  v_[kDrill] = disp_drill_marks();
  v_[kArea] = disp_fill_style();
  v_[kPinMark] = disp_pin_marks();
  const int32_t step = view_pan_step();
  // The combo starts at 2, so step 5 is position 3; a step outside 2 to 10 shows as position 0.
  v_[kPan] = step >= 2 && step <= 10 ? step - 2 : 0;
  v_[kAuto] = netimport_followup();
  for (int b = 0; b < 13; ++b) v_[static_cast<size_t>(kFirstBit + b)] = (disp_draw_modes() >> b) & 1;
  snapshot_ = v_;
  UpdateData(false);
  return true;
}

void CPrefDrawModes::Exchange(ui::DataExchange& dx) {
  dx.check(1665, v_[kFilled]);
  dx.check(1663, v_[kWysiwyg]);
  const int ids[5] = {1281, 1685, 1686, 1745, 1746};
  for (int i = 0; i < 5; ++i) dx.combo_index(ids[i], v_[static_cast<size_t>(kDrill + i)]);
  for (int b = 0; b < 13; ++b) dx.combo_index(kModeLists[b], v_[static_cast<size_t>(kFirstBit + b)]);
}

bool CPrefDrawModes::OnApply() {
  if (IsChanged()) {
    // Clears the 13 low bits and keeps the rest of the word. The comparison with 1 yields 0 or 1,
    // so a position other than OR cannot reach neighbouring bits.
    uint32_t modes = disp_draw_modes() & ~0x1FFFu;
    for (int b = 0; b < 13; ++b) modes |= static_cast<uint32_t>(v_[static_cast<size_t>(kFirstBit + b)] == 1) << b;
    disp_draw_modes() = modes;
    // Bit 16 alone is replaced; the other display flags keep their values.
    disp_flags() = (disp_flags() & ~kWysiwygBit) | (v_[kWysiwyg] ? kWysiwygBit : 0);
    disp_set_filled_traces(v_[kFilled]);
    disp_drill_marks() = v_[kDrill];
    disp_fill_style() = v_[kArea];
    disp_pin_marks() = v_[kPinMark];
    // Reverses OnInitDialog: position 3 becomes step 5, and a position outside 0 to 8 falls back
    // to step 2.
    view_pan_step() = v_[kPan] >= 0 && v_[kPan] <= 8 ? v_[kPan] + 2 : 2;
    netimport_followup_set(v_[kAuto]);
    snapshot_ = v_;
    pref_request_redraw();
  }
  SetModified(false);
  return true;
}
