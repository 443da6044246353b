/*
 * Three preference pages move switches between core state and their controls. Each page copies the
 * core's values into members, Exchange carries those members to and from the controls, IsChanged
 * compares them with the core or with a snapshot, and OnApply writes them back and clears the
 * modified mark. OnApply works from the members, so the controls must have been exchanged into
 * them first. The view and group pages skip the core write when nothing differs.
 */
#include "shell/dialogs/switch_pages.h"

#include "core/board/component_cmds.h"
#include "core/board/groups.h"
#include "core/services.h"
#include "shell/dialogs/prop_sheet.h"
#include "shell/view/small_controls.h"

// ---- Rule level ----

CRuleLevelPage::CRuleLevelPage() : PrefPage(153, "Rule level") {
  group("Design Rule Check Options", 7, 7, 286, 150);
  radio(0, 1202, "Full Check", 17, 22, 120);
  label("Full Check will check real-time all design rules for shorts and clearance errors from pad to "
        "pad, trace to trace and pad to trace.", 29, 34, 256, 24);
  radio(0, 1205, "Overrule", 17, 64, 120);
  label("Overule will prompt you before the clearance error or short is created.", 29, 76, 256, 16);
  radio(0, 1208, "Disabled", 17, 100, 120);
  label("Disabled ignores the real time check and allows shorts and clearance errors", 29, 112, 256, 16);
}

bool CRuleLevelPage::OnInitDialog() {
  level_ = drc_get_rule_level();
  return PrefPage::OnInitDialog();
}

// The ids step by three, so they are listed one by one; level_ is the index in this list, 1
// standing for 1205.
void CRuleLevelPage::Exchange(ui::DataExchange& dx) { ddx_radio_ids(dx, {1202, 1205, 1208}, level_); }

bool CRuleLevelPage::IsChanged() const { return level_ != drc_get_rule_level(); }

bool CRuleLevelPage::OnApply() {
  drc_set_rule_level(level_);
  SetModified(false);
  return true;
}

// ---- View Items ----

namespace {
// Where a View Items value lives: a display-flag bit (byte * 8 + bit), or
// one of the four options with getters (-1 to -4).
struct ViewItem {
  int id;
  const char* caption;
  int group;  // 0 Placement, 1 Visual, 2 General, 3 Components, 4 Errors
  // Bit 17 is bit 1 of byte 2. A negative value is no bit number and must be sorted out before any
  // shift.
  int bit;
};
constexpr int kRatsnest = -1, kNumericCursor = -2, kPinHighlight = -3, kServiceLines = -4;
// The position in this table is also the index into values_ and snapshot_, so Read, Exchange and
// OnApply must walk it alike. Within a group the order here is the order on the page. The number
// of rows has to match kItems.
constexpr ViewItem kViewItems[CVisualGrid::kItems] = {
    {1275, "All unrouted pins", 0, 7},   {1285, "Force vectors", 0, 9},
    {1317, "Ratsnest", 0, kRatsnest},    {1290, "Histograms", 0, 10},
    {1314, "Visual Clearance", 1, 17},   {1214, "Board Outline", 2, 0},
    {1270, "Vias", 2, 6},                {1266, "Text", 2, 5},
    {1279, "Always show SMD", 2, 18},    {1281, "Numeric cursor", 2, kNumericCursor},
    {1227, "Visual grid", 2, 8},         {1251, "Component Pins", 3, 1},
    {1254, "Component Reference designator", 3, 3},
    {1257, "Component Value", 3, 4},     {1261, "Component Outline", 3, 2},
    {1295, "Pin 1 Mark", 3, 11},         {1650, "Highlight pins", 3, kPinHighlight},
    {1781, "Service lines", 3, kServiceLines},
    {1304, "Connectivity error", 4, 14}, {1307, "DRC Error", 4, 15},
};
constexpr int kOutline = 1261, kValue = 1257, kRefdes = 1254;
}  // namespace

CVisualGrid::CVisualGrid() : PrefPage(157, "View Items") {
  // Two columns of group boxes: Placement, Visual, Errors | General, Components.
  struct Box { const char* title; int x, y, cx, cy; };
  const Box boxes[5] = {{"Placement", 7, 7, 140, 62},    {"Visual", 7, 73, 140, 24},
                        {"General", 153, 7, 140, 86},    {"Components", 7, 101, 286, 62},
                        {"Errors", 7, 167, 140, 36}};
  for (const Box& b : boxes) group(b.title, b.x, b.y, b.cx, b.cy);
  // Counts the boxes already placed in each group, which gives the next one its row.
  int row[5] = {0, 0, 0, 0, 0};
  for (const ViewItem& it : kViewItems) {
    const Box& b = boxes[it.group];
    int n = row[it.group]++;
    int x = b.x + 8, y = b.y + 12 + n * 12;
    // Components wraps after four rows into a second column: its sixth box has n = 5 and lands at
    // x = 7 + 8 + 140 = 155, y = 101 + 12 + 12 = 125.
    if (it.group == 3) x = b.x + 8 + (n / 4) * 140, y = b.y + 12 + (n % 4) * 12;
    QAbstractButton* box = check(it.id, it.caption, x, y, 130);
    if (it.id == kOutline) connect(box, &QAbstractButton::clicked, this, [this] { EnableOutlineTexts(); });
  }
}

void CVisualGrid::Read() {
  const uint32_t flags = disp_flags();
  for (int i = 0; i < kItems; ++i) {
    const int bit = kViewItems[i].bit;
    int32_t v = 0;
    // A flag word of 0x20000 shifted right by 17 gives 1, so "Visual Clearance" shows ticked.
    if (bit >= 0) v = (flags >> bit) & 1;
    else if (bit == kRatsnest) v = disp_get_place_ratsnest() > 0;
    else if (bit == kNumericCursor) v = disp_get_numeric_cursor() != 0;
    else if (bit == kPinHighlight) v = disp_get_pin_highlight() != 0;
    else v = disp_get_service_lines() != 0;
    values_[static_cast<size_t>(i)] = v;
  }
  // Equal copies make IsChanged false until an exchange brings in a different value.
  snapshot_ = values_;
}

// The value and designator boxes are usable only while the outline box is ticked. Disabling them
// leaves their own ticks as they were.
void CVisualGrid::EnableOutlineTexts() {
  auto* outline = ui::control<QAbstractButton>(this, kOutline);
  for (int id : {kValue, kRefdes})
    if (auto* b = ui::control<QAbstractButton>(this, id)) b->setEnabled(outline->isChecked());
}

bool CVisualGrid::OnInitDialog() {
  // The values are read before the base class sets up the page, and the dependent boxes come last
  // because they follow the tick shown in the outline box.
  Read();
  PrefPage::OnInitDialog();
  EnableOutlineTexts();
  return true;
}

void CVisualGrid::Exchange(ui::DataExchange& dx) {
  for (int i = 0; i < kItems; ++i) dx.check(kViewItems[i].id, values_[static_cast<size_t>(i)]);
}

bool CVisualGrid::OnApply() {
  if (IsChanged()) {
    // A reference to the core's own word: the assignments below take effect at once, and bits
    // without a table row keep their value.
    uint32_t& flags = disp_flags();
    for (int i = 0; i < kItems; ++i) {
      const int bit = kViewItems[i].bit;
      const int32_t v = values_[static_cast<size_t>(i)];
      // Clears the bit, then sets it from v: flags 0x001 with bit 9 switched on become 0x201.
      if (bit >= 0) flags = (flags & ~(1u << bit)) | (static_cast<uint32_t>(v != 0) << bit);
      else if (bit == kRatsnest) disp_set_place_ratsnest(v ? 1 : 0);
      else if (bit == kNumericCursor) disp_set_numeric_cursor(v);
      else if (bit == kPinHighlight) disp_set_pin_highlight(v);
      else disp_set_service_lines(v);
    }
    snapshot_ = values_;
    pref_request_redraw();
  }
  SetModified(false);
  return true;
}

// ---- Group ----

namespace {
// The index of an id is its bit in the group mask, so "Text" at index 2 is worth 4.
constexpr int kGroupIds[4] = {1503, 1506, 1654, 1510};
}

CBlckLayer::CBlckLayer() : PrefPage(172, "Group") {
  Read();
  label("Enable/disable the items you wish to include/exclude for all the group operations.", 7, 7, 286, 16);
  group("Group include", 7, 28, 130, 70);
  const char* captions[4] = {"Components", "Traces", "Text", "Copper Areas"};
  for (int i = 0; i < 4; ++i) check(kGroupIds[i], captions[i], 17, 42 + i * 13, 110);
  label("Preview", 150, 28, 60);
}

void CBlckLayer::Read() {
  const int32_t mask = grp_get_kind_mask();
  for (int i = 0; i < 4; ++i) members_[static_cast<size_t>(i)] = (mask >> i) & 1;
}

// Inverse of Read: members {1, 0, 1, 0} give 1 + 4 = 5, for which PreviewBitmap returns 226.
int32_t CBlckLayer::Mask() const {
  int32_t m = 0;
  for (int i = 0; i < 4; ++i) m |= (members_[static_cast<size_t>(i)] != 0) << i;
  return m;
}

int32_t CBlckLayer::PreviewBitmap(int32_t mask) {
  static const int32_t bitmaps[16] = {201, 203, 221, 222, 224, 226, 227, 229,
                                      204, 206, 208, 210, 212, 214, 217, 219};
  return bitmaps[mask & 15];
}

bool CBlckLayer::OnInitDialog() {
  // Created before the base class initialises the page, since Exchange leaves out the picture
  // while preview_ is null.
  preview_ = ui::place(this, new CBitmapStatic, 1681, 150, 40, 100, 80);
  preview_->show();
  return PrefPage::OnInitDialog();
}

void CBlckLayer::Exchange(ui::DataExchange& dx) {
  for (int i = 0; i < 4; ++i) dx.check(kGroupIds[i], members_[static_cast<size_t>(i)]);
  // Runs after the checks in both directions, so the picture matches the members just shown or
  // just read.
  if (preview_) preview_->ShowBitmap(PreviewBitmap(Mask()));
}

bool CBlckLayer::IsChanged() const { return Mask() != (grp_get_kind_mask() & 15); }

bool CBlckLayer::OnApply() {
  if (IsChanged()) {
    // Only the low four bits belong to this page: a core mask of 0x35 with a page mask of 2
    // becomes 0x32.
    grp_set_kind_mask((grp_get_kind_mask() & ~15) | Mask());
    Read();
  }
  SetModified(false);
  return true;
}
