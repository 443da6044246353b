/*
 * Runs the dialogs for placing a component and for editing a placed one, which share a form with
 * names, rotation, layer and a shape source: loaded shapes, a library or a design file. Openers
 * exchange values through DialogValues: Load fills the members, DoDataExchange moves them to and
 * from the controls, and Store hands them back. Placing returns checked entries and may load the
 * chosen shape, but creates no component. Editing works on a component record, and Validate must
 * succeed before Apply writes to it. Rotation and layer form one signed number, moved by
 * ShowRotation and ReadRotation and not by DoDataExchange.
 */
#include "shell/dialogs/component_dlgs.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/board/attributes.h"
#include "core/board/component_cmds.h"
#include "core/board/component_draw.h"
#include "core/board/components.h"
#include "core/board/core_start.h"
#include "core/board/shape_libraries.h"
#include "core/board/shape_records.h"
#include "core/board/shapes.h"
#include "core/services.h"
#include "libs/base/strings.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/property_sheet.h"
#include "shell/dialog_state.h"
#include "shell/dialogs/component_attributes.h"
#include "shell/dialogs/component_search_dlgs.h"
#include "shell/dialogs/dialog_registry.h"
#include "shell/view/coord_edit.h"

namespace dlg {
namespace {
constexpr int32_t kCoordMax = 1000000000;
// The position here is the source kind that DoDataExchange puts into source_ and OnSourceClicked
// receives, so it must match the order of the captions in BuildCommon.
constexpr int kSourceRadio[3] = {1724, 1363, 1365};

// String 61584 filled with what is missing.
std::string missing(const char* what) {
  // The resource text serves as the printf format and must take one string argument and no other;
  // the result is cut at 159 characters.
  char text[160];
  std::snprintf(text, sizeof text, ui::load_string(61584).c_str(), what);
  return text;
}

// dst needs room for CMP_NAME_LEN + 1 bytes; a longer name is cut and still terminated.
void copy_name(char* dst, const std::string& src) {
  std::snprintf(dst, CMP_NAME_LEN + 1, "%s", src.c_str());
}

QLabel* label(QWidget* parent, const char* text, int id, int x, int y, int w) {
  return ui::place(parent, new QLabel(text), id, x, y, w, 8);
}

// Text sizes pass 0 as the lower limit, positions a negative one.
CCoordEdit* coord(QWidget* parent, int id, int x, int y, int w, int32_t min, int32_t max) {
  auto* e = ui::place(parent, new CCoordEdit, id, x, y, w, 12);
  e->Setup(32, min, max);
  return e;
}

// Missing entries read as empty or 0, so an opener may pass shorter lists than the dialog knows.
std::string str_at(const DialogValues& v, size_t i) { return i < v.texts.size() ? v.texts[i] : ""; }
int32_t int_at(const DialogValues& v, size_t i) { return i < v.ints.size() ? v.ints[i] : 0; }
}  // namespace

// Packs angle and side into one number: the top uses 0 to 359, the bottom -1 to -360. The bottom
// at 0 degrees needs -360, because 0 carries no sign. For example, -90 on the top gives 270 and
// 450 on the bottom gives -90.
int32_t encode_rotation(int32_t degrees, bool bottom) {
  int32_t r = degrees % 360;
  if (r < 0) r += 360;
  if (!bottom) return r;
  return r == 0 ? -360 : -r;
}

// Reads the leading number and ignores what follows, so the list entry "90 Degrees" gives 90; text
// without a leading number gives 0.
int32_t parse_rotation(const std::string& text) {
  return static_cast<int32_t>(std::strtol(text.c_str(), nullptr, 10));
}

// The name is changed in place, hence the writable copy; more than 255 characters are cut.
std::string normalize_name(const std::string& name) {
  char buf[256];
  std::snprintf(buf, sizeof buf, "%s", name.c_str());
  string_normalize_name(buf);
  return buf;
}

// ---- the shared form ----

CComponentFormDlg::CComponentFormDlg(int template_id, QWidget* parent) : ui::Dialog(template_id, parent) {
  SetOwner(this);
}

QPushButton* CComponentFormDlg::GetShowButton() { return ui::control<QPushButton>(this, 1972); }

// DoDataExchange sets source_ alone when saving, so a switch of source must still come through
// here for the lists and the button to follow.
void CComponentFormDlg::SetSourceKind(int32_t kind) {
  source_ = kind;
  CShapeSourceList::SetSourceKind(kind);
  UpdateShowButton();
}

void CComponentFormDlg::BuildCommon(int x, int y) {
  label(this, "Refdes:", -1, x, y + 2, 48);
  ui::place(this, new QLineEdit, 1708, x + 49, y, 74, 12);
  label(this, "Value:", -1, x, y + 18, 48);
  ui::place(this, new QLineEdit, 1709, x + 49, y + 16, 74, 12);
  label(this, "Shape Name:", -1, x, y + 34, 48);
  ui::place(this, new QLineEdit, 1324, x + 49, y + 32, 74, 12);
  label(this, "Rotation:", -1, x, y + 50, 48);
  auto* rot = ui::place(this, new QComboBox, 1321, x + 49, y + 48, 74, 12);
  rot->setEditable(true);
  // ReadRotation uses just the leading number of the text, so other whole angles can be typed as
  // well.
  rot->addItems({"0 Degrees", "90 Degrees", "180 Degrees", "270 Degrees"});
  label(this, "Layer:", -1, x, y + 66, 48);
  // ShowRotation and ReadRotation rely on position 1 being the bottom.
  ui::place(this, new QComboBox, 1323, x + 49, y + 64, 74, 12)->addItems({"Top", "Bottom"});

  ui::place(this, new QGroupBox("Source type"), -1, x, y + 83, 125, 50);
  const char* names[3] = {"Local", "&Library", "&Design file"};
  for (int k = 0; k < 3; ++k) {
    auto* r = ui::place(this, new QRadioButton(names[k]), kSourceRadio[k], x + 8, y + 95 + 12 * k, 100, 10);
    connect(r, &QRadioButton::clicked, this, [this, k] { OnSourceClicked(k); });
  }

  label(this, "", 1360, x + 130, y, 146);
  auto* sources = ui::place(this, new QListWidget, 1355, x + 130, y + 11, 70, 150);
  auto* shapes = ui::place(this, new QListWidget, 1350, x + 206, y + 11, 70, 150);
  // The call is virtual, so in the place dialog its own version runs, which also remembers the
  // row.
  connect(sources, &QListWidget::currentRowChanged, this, [this] { OnLibrarySelection(); });
  connect(sources, &QListWidget::itemDoubleClicked, this, [this] {
    if (DirSelect()) UpdateShowButton();
  });
  // Double-clicking a shape acts as OK, through the OnOK of the dialog in use.
  connect(shapes, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
  auto* show = ui::place(this, new QPushButton("&Show"), 1972, x + 130, y + 165, 50, 14);
  connect(show, &QPushButton::clicked, this, [this] { OnShow(); });
}

void CComponentFormDlg::BuildPosition() {
  ui::place(this, new QGroupBox("Position"), -1, 7, 143, 125, 44);
  label(this, "X:", 2003, 15, 170, 10);
  coord(this, 1008, 25, 168, 45, -kCoordMax, kCoordMax);
  label(this, "Y:", 2004, 74, 170, 10);
  coord(this, 1009, 84, 168, 45, -kCoordMax, kCoordMax);
}

void CComponentFormDlg::UpdateShowButton() {
  QPushButton* show = GetShowButton();
  QListWidget* shapes = GetShapeListBox();
  // A preview needs a selected shape, and for local shapes also show_for_local_, which the edit
  // dialog turns on.
  if (show) show->setEnabled(shapes && shapes->currentItem() && (show_for_local_ || source_ != kLocal));
}

// Reverses encode_rotation: -90 shows as 90 on Bottom, -360 as 0 on Bottom and 270 as 270 on Top.
// The angle is shown as a bare number, which parse_rotation reads back.
void CComponentFormDlg::ShowRotation(int32_t stored) {
  if (auto* layer = ui::control<QComboBox>(this, 1323)) layer->setCurrentIndex(stored < 0 ? 1 : 0);
  if (auto* rot = ui::control<QComboBox>(this, 1321))
    rot->setEditText(QString::number(stored == -360 ? 0 : std::abs(stored)));
}

// A missing combo counts as 0 degrees or as the top.
int32_t CComponentFormDlg::ReadRotation() {
  auto* rot = ui::control<QComboBox>(this, 1321);
  auto* layer = ui::control<QComboBox>(this, 1323);
  return encode_rotation(parse_rotation(rot ? ui::to_bytes(rot->currentText()) : ""),
                         layer && layer->currentIndex() == 1);
}

// own is the component being edited, whose present name is no clash. Placing passes none, so a
// name already in use is refused whoever holds it. Either refusal shows its own message.
bool CComponentFormDlg::CheckRefdes(const std::string& ref, const CompRec* own) {
  if (ref.empty()) {
    mbox_error(missing("component refdes").c_str(), this);
    return false;
  }
  CompRec* other = cmp_find_by_ref(ref.c_str());
  if (other && other != own) {
    err_box(7, 0, 0);
    return false;
  }
  return true;
}

bool CComponentFormDlg::LoadFromFile(const std::string& name, bool message) {
  // The path comes from source_ and lib_entry_, so callers must have run UpdateData(true) for the
  // current selection.
  const std::string path = FilePath(source_, lib_entry_);
  char buf[SHP_NAME_LEN + 1];
  std::snprintf(buf, sizeof buf, "%s", name.c_str());
  // A shape of this name is already loaded. Unless the user agrees to replace it, the loaded one
  // is kept, and that counts as success because the name can be used.
  if (shp_find(buf)) {
    char answer = 'Y';
    if (ask_yn_msg(733, &answer) != 0 || answer != 'Y') return true;
    return shp_lib_reload(path.c_str(), buf) != nullptr;
  }
  const int32_t r = shp_lib_load(path.c_str(), buf);
  // Result -2 alone has a message here, and only if the caller wants one; a result other than 0 is
  // a failure either way.
  if (r == -2 && message) mbox_message(ui::load_string(61581).c_str(), this);
  return r == 0;
}

void CComponentFormDlg::OnSourceClicked(int32_t kind) {
  // Fetches typed text before the lists change. The shapes are listed last, when the new kind is
  // set.
  UpdateData(true);
  SetSourceKind(kind);
  OnLibrarySelection();
}

void CComponentFormDlg::OnLibrarySelection() {
  ListShapesOfSelectedFile();
  UpdateShowButton();
}

// Empty when the list is absent or has no current item, which callers treat as nothing selected.
QString CComponentFormDlg::SelectedText(int id) const {
  auto* list = ui::control<QListWidget>(this, id);
  return list && list->currentItem() ? list->currentItem()->text() : QString();
}

void CComponentFormDlg::OnShow() {
  QListWidget* shapes = GetShapeListBox();
  if (!shapes || !shapes->currentItem()) return;
  // Reads the lists directly, so the preview matches the selection on screen even if the members
  // have not been updated.
  const std::string entry = ui::to_bytes(SelectedText(1355));
  ShowShapePreview(source_, shapes->currentRow(), FilePath(source_, entry),
                   ui::to_bytes(shapes->currentItem()->text()));
}

// ---- "Place component" ----

CPlaceComponentDlg::CPlaceComponentDlg(QWidget* parent) : CComponentFormDlg(235, parent) {
  setWindowTitle("Place component");
  setFixedSize(ui::dlu(0, 0, 290, 215).size());
  BuildCommon(7, 7);
  BuildPosition();
  auto* fixed = ui::place(this, new QCheckBox("Use fixed position"), 2001, 15, 154, 100, 10);
  connect(fixed, &QCheckBox::clicked, this, [this] {
    UpdateData(true);
    EnablePosition();
  });
  ui::place(this, new QPushButton("&OK"), ui::IDOK, 177, 194, 50, 14)->setDefault(true);
  ui::place(this, new QPushButton("&Cancel"), ui::IDCANCEL, 233, 194, 50, 14);
  PlaceRemembered& r = place_remembered();
  // While nothing is remembered, both patterns are seeded from the present ones, so that
  // OnInitDialog does not restore empty patterns.
  if (r.lib_pattern.empty()) {
    r.lib_pattern = pattern(kLibrary);
    r.ddf_pattern = pattern(kDesignFile);
  }
  connect(GetShapeListBox(), &QListWidget::currentRowChanged, this, [this] {
    UpdateShowButton();
    // Fetches the new selection into shape_entry_ together with text typed so far. Without it the
    // UpdateData(false) below would replace typed text with older member values.
    UpdateData(true);
    shape_name_ = shape_entry_;
    UpdateData(false);
  });
}

void CPlaceComponentDlg::Load(const DialogValues& v) {
  refdes_ = str_at(v, 0);
  value_ = str_at(v, 1);
  shape_name_ = str_at(v, 2);
  rotation_ = int_at(v, 0);
  fixed_ = int_at(v, 1);
  x_ = int_at(v, 2);
  y_ = int_at(v, 3);
}

void CPlaceComponentDlg::Store(DialogValues& v) const {
  // Hands back chosen_, the shape OnOK settled on, where Load took the typed name; the other
  // positions match Load.
  v.texts = {refdes_, value_, chosen_};
  v.ints = {rotation_, fixed_, x_, y_};
}

bool CPlaceComponentDlg::OnInitDialog() {
  const PlaceRemembered& r = place_remembered();
  // Library entry and patterns return as last remembered, but the dialog starts on local shapes
  // and with both list positions at 0.
  lib_entry_ = r.lib_entry;
  pattern(kLibrary) = r.lib_pattern;
  pattern(kDesignFile) = r.ddf_pattern;
  remembered_position(kLibrary) = remembered_position(kDesignFile) = 0;
  // DoDataExchange leaves out rotation and layer, so they have to be shown by hand.
  ShowRotation(rotation_);
  SetSourceKind(kLocal);
  const bool ok = ui::Dialog::OnInitDialog();
  EnablePosition();
  return ok;
}

void CPlaceComponentDlg::DoDataExchange(ui::DataExchange& dx) {
  dx.text(1709, value_);
  dx.text(1708, refdes_, CMP_NAME_LEN);
  for (int k = 0; k < 3; ++k)
    if (auto* r = ui::control<QRadioButton>(this, kSourceRadio[k])) {
      // Saving takes the kind from the checked button; loading checks the button that matches
      // source_.
      if (dx.save() && r->isChecked()) source_ = k;
      else if (!dx.save()) r->setChecked(source_ == k);
    }
  // List selections are read on saving and not written back on loading, so UpdateData(false) does
  // not move them.
  if (dx.save()) lib_entry_ = ui::to_bytes(SelectedText(1355));
  dx.text(1324, shape_name_, SHP_NAME_LEN);
  if (dx.save()) shape_entry_ = ui::to_bytes(SelectedText(1350));
  dx.check(2001, fixed_);
  DDX_Coord(dx, 1008, x_);
  DDX_Coord(dx, 1009, y_);
}

void CPlaceComponentDlg::EnablePosition() {
  for (int id : {2003, 2004, 1008, 1009})
    if (QWidget* w = ui::find_control(this, id)) w->setEnabled(fixed_ != 0);
}

void CPlaceComponentDlg::OnLibrarySelection() {
  CComponentFormDlg::OnLibrarySelection();
  // Each file kind keeps its own row, so switching between library and design file does not mix up
  // the two places.
  if (source_ != kLocal)
    if (QListWidget* sources = GetSourceListBox()) remembered_position(source_) = sources->currentRow();
}

void CPlaceComponentDlg::OnOK() {
  if (!UpdateData(true)) return;
  refdes_ = normalize_name(refdes_);
  value_ = normalize_name(value_);
  // Shows the normalised names at once, so the user sees what was tested if a check below refuses
  // it.
  UpdateData(false);
  if (!CheckRefdes(refdes_, nullptr)) return;
  if (source_ == kLocal) {
    // For local shapes a selected entry wins over the typed name.
    chosen_ = shape_entry_.empty() ? shape_name_ : shape_entry_;
  } else {
    // For a file the name field decides, which a selection in the list fills. The shape is loaded
    // if both file and name are given, and a failed load keeps the dialog open.
    chosen_ = shape_name_;
    if (!lib_entry_.empty() && !shape_name_.empty() && !LoadFromFile(shape_name_, true)) return;
  }
  rotation_ = ReadRotation();
  // Filled before the test for an empty shape name, so the entries are remembered even when that
  // test keeps the dialog open.
  PlaceRemembered& r = place_remembered();
  r.refdes = refdes_;
  r.value = value_;
  r.shape = chosen_;
  r.lib_entry = lib_entry_;
  r.lib_pattern = pattern(kLibrary);
  r.ddf_pattern = pattern(kDesignFile);
  r.rotation = rotation_;
  if (chosen_.empty()) {
    mbox_message(missing("shape name").c_str(), this);
    return;
  }
  EndDialog(ui::IDOK);
}

// ---- "Edit component" ----

CEditComponentDlg::CEditComponentDlg(CompRec* comp, QWidget* parent)
    : CComponentFormDlg(124, parent), comp_(comp) {
  setWindowTitle("Edit component");
  setFixedSize(ui::dlu(0, 0, 290, 270).size());
  BuildCommon(7, 7);
  BuildPosition();
  ui::place(this, new QCheckBox("Locked"), 2016, 15, 154, 100, 10);
  ui::place(this, new QGroupBox("Text sizes"), -1, 7, 192, 276, 50);
  label(this, "Height:", -1, 55, 202, 50);
  label(this, "Width:", -1, 115, 202, 50);
  label(this, "Text thickness:", -1, 175, 202, 60);
  // Row 0 holds the refdes text and row 1 the value text, each as height, width and thickness.
  const int rows[2][3] = {{1710, 1712, 1713}, {1714, 1715, 1716}};
  const char* names[2] = {"Refdes:", "Value:"};
  for (int r = 0; r < 2; ++r) {
    label(this, names[r], -1, 15, 214 + 14 * r, 38);
    coord(this, rows[r][0], 55, 212 + 14 * r, 55, 0, kCoordMax);
    coord(this, rows[r][1], 115, 212 + 14 * r, 55, 0, kCoordMax);
    ui::place(this, new QLineEdit, rows[r][2], 175, 212 + 14 * r, 40, 12);
  }
  auto* text_pos = ui::place(this, new QPushButton("&Text position>>"), 1706, 7, 249, 70, 14);
  connect(text_pos, &QPushButton::clicked, this, [this] { OnTextPosition(); });
  auto* apply = ui::place(this, new QPushButton("&Apply"), 1553, 121, 249, 50, 14);
  connect(apply, &QPushButton::clicked, this, [this] { OnApply(); });
  ui::place(this, new QPushButton("&OK"), ui::IDOK, 177, 249, 50, 14)->setDefault(true);
  ui::place(this, new QPushButton("&Cancel"), ui::IDCANCEL, 233, 249, 50, 14);
  connect(GetShapeListBox(), &QListWidget::currentRowChanged, this, [this] { UpdateShowButton(); });
  show_for_local_ = true;
}

// texts [component, refdes, value, shape name, shape entry, library entry];
// ints [initialised, source, rotation (degrees, negative on the bottom), x,
// y, reference height, width, thickness, value height, width, thickness,
// locked].
void CEditComponentDlg::Load(const DialogValues& v) {
  // Without this flag the other values are ignored and OnInitDialog reads the component instead.
  // With it, edits from an earlier showing come back, as after "Text position".
  initialised_ = int_at(v, 0) != 0;
  if (!initialised_) return;
  refdes_ = str_at(v, 1);
  value_ = str_at(v, 2);
  shape_name_ = str_at(v, 3);
  shape_entry_ = str_at(v, 4);
  lib_entry_ = str_at(v, 5);
  source_ = int_at(v, 1);
  rotation_ = int_at(v, 2);
  x_ = int_at(v, 3);
  y_ = int_at(v, 4);
  ref_h_ = int_at(v, 5);
  ref_w_ = int_at(v, 6);
  ref_t_ = int_at(v, 7);
  val_h_ = int_at(v, 8);
  val_w_ = int_at(v, 9);
  val_t_ = int_at(v, 10);
  locked_ = int_at(v, 11);
}

void CEditComponentDlg::Store(DialogValues& v) const {
  // The first text is the refdes in the record, not the one in the field, because the dialog finds
  // its component by it. Once Apply has renamed R1 to R2 it is R2; before that it stays R1.
  v.texts = {comp_->refdes, refdes_, value_, shape_name_, shape_entry_, lib_entry_};
  v.ints = {initialised_ ? 1 : 0, source_, rotation_, x_, y_, ref_h_, ref_w_, ref_t_,
            val_h_, val_w_, val_t_, locked_};
}

void CEditComponentDlg::LoadFromRecord() {
  shape_name_ = comp_->shape ? comp_->shape->name : "";
  locked_ = (comp_->flags & CMP_LOCKED) ? 1 : 0;
  refdes_ = comp_->refdes;
  value_ = comp_->value;
  ref_h_ = comp_->ref_text.height;
  ref_w_ = comp_->ref_text.width;
  // The record holds ten times the thickness shown: 120 appears as 12, and Apply multiplies by 10
  // again.
  ref_t_ = comp_->ref_text.thickness / 10;
  val_h_ = comp_->value_text.height;
  val_w_ = comp_->value_text.width;
  val_t_ = comp_->value_text.thickness / 10;
  int32_t rx, ry;
  brd_ref_point_get(&rx, &ry);
  // Positions are shown relative to the reference point, which Apply adds back: with the reference
  // at 1000, a component at 1500 shows 500.
  x_ = comp_->x - rx;
  y_ = comp_->y - ry;
  // The record counts 64 steps to a degree, and adding 32 before the shift rounds to the nearest:
  // 5760 gives 90 and -23040 gives -360.
  rotation_ = (comp_->rotation + 32) >> 6;   // whole degrees, -360 the bottom at 0
}

bool CEditComponentDlg::OnInitDialog() {
  if (!initialised_) {
    LoadFromRecord();
    initialised_ = true;
  }
  // The button is enabled if refdes or value texts are displayed; one of the two is enough.
  if (QWidget* b = ui::find_control(this, 1706))
    b->setEnabled((disp_flags() & (DISP_CMP_REFDES | DISP_CMP_VALUE)) != 0);
  ShowFields();
  return true;
}

void CEditComponentDlg::ShowFields() {
  // Copied first, because switching the source and selecting rows run handlers, and both searches
  // must use the entries as they were on entry.
  const std::string entry = lib_entry_, shape = shape_entry_;
  SetSourceKind(source_);
  // The file has to be selected before the shape is searched, since selecting it is what lists its
  // shapes.
  if (source_ != kLocal) {
    if (auto* sources = GetSourceListBox()) {
      const auto found = sources->findItems(ui::to_qstring(entry), Qt::MatchExactly);
      if (!found.isEmpty()) sources->setCurrentItem(found.first());
    }
  }
  if (auto* shapes = GetShapeListBox()) {
    const auto found = shapes->findItems(ui::to_qstring(shape), Qt::MatchExactly);
    if (!found.isEmpty()) shapes->setCurrentItem(found.first());
  }
  UpdateShowButton();
  UpdateData(false);
  ShowRotation(rotation_);
}

void CEditComponentDlg::DoDataExchange(ui::DataExchange& dx) {
  dx.text(1709, value_, CMP_NAME_LEN);
  dx.text(1708, refdes_, CMP_NAME_LEN);
  DDX_Coord(dx, 1710, ref_h_);
  DDX_Coord(dx, 1712, ref_w_);
  dx.integer(1713, ref_t_);
  // 1 to 25 in the field corresponds to 10 to 250 in the record.
  dx.range(1713, ref_t_, 1, 25);
  DDX_Coord(dx, 1714, val_h_);
  DDX_Coord(dx, 1715, val_w_);
  dx.integer(1716, val_t_);
  dx.range(1716, val_t_, 1, 25);
  for (int k = 0; k < 3; ++k)
    if (auto* r = ui::control<QRadioButton>(this, kSourceRadio[k])) {
      if (dx.save() && r->isChecked()) source_ = k;
      else if (!dx.save()) r->setChecked(source_ == k);
    }
  if (dx.save()) {
    lib_entry_ = ui::to_bytes(SelectedText(1355));
    shape_entry_ = ui::to_bytes(SelectedText(1350));
  }
  dx.text(1324, shape_name_, SHP_NAME_LEN);
  dx.check(2016, locked_);
  DDX_Coord(dx, 1008, x_);
  DDX_Coord(dx, 1009, y_);
}

// Settles chosen_ and rotation_ without touching the component, so a refusal leaves the record as
// it was. It can load a shape from a file on the way.
bool CEditComponentDlg::Validate() {
  refdes_ = normalize_name(refdes_);
  value_ = normalize_name(value_);
  // An unchanged refdes skips the check; a changed one must be filled in and not belong to another
  // component.
  if (refdes_ != comp_->refdes && !CheckRefdes(refdes_, comp_)) return false;
  if (source_ == kLocal) {
    chosen_ = shape_entry_.empty() ? shape_name_ : shape_entry_;
  } else {
    // Unlike in the place dialog, the selected list entry decides here and not the name field.
    chosen_ = shape_entry_;
    if (!lib_entry_.empty() && !chosen_.empty() && !LoadFromFile(chosen_, false)) return false;
  }
  char name[SHP_NAME_LEN + 1];
  std::snprintf(name, sizeof name, "%s", chosen_.c_str());
  if (!shp_get(name)) {
    err_box(3, 0, 0);
    return false;
  }
  // Taken back from the buffer, so Apply compares and uses the name as shp_get left it.
  chosen_ = name;
  rotation_ = ReadRotation();
  return true;
}

void CEditComponentDlg::Apply() {
  // Highlight and old picture must go while the record still holds the old shape, position and
  // texts; cmp_draw below paints the new state.
  cmp_highlight_off(comp_, 1);
  cmp_erase(comp_);
  const std::string old_shape = comp_->shape ? comp_->shape->name : "";
  if (chosen_ != old_shape) {
    // Yes (6) replaces the old shape by a walk over the components, No (7) changes this component
    // alone, and Cancel keeps the shape. The remaining fields are applied after each answer.
    const int32_t answer = mbox_yes_no_cancel(ui::load_string(61549).c_str(), this);
    char name[SHP_NAME_LEN + 1];
    std::snprintf(name, sizeof name, "%s", chosen_.c_str());
    if (answer == 6) {
      // The replacement step reads its two names from the shape editor's
      // buffers; what a running edit keeps there comes back afterwards.
      ShapeEditBuffers& ed = shp_edit_buffers();
      const ShapeEditBuffers saved = ed;
      string_copy(ed.source_name, old_shape.c_str(), sizeof ed.source_name);
      string_copy(ed.name, chosen_.c_str(), sizeof ed.name);
      ed.shift_x = ed.shift_y = 0;
      cmp_walk(cmp_shape_replace_cb);
      std::memcpy(ed.source_name, saved.source_name, sizeof ed.source_name);
      std::memcpy(ed.name, saved.name, sizeof ed.name);
      ed.shift_x = saved.shift_x;
      ed.shift_y = saved.shift_y;
    } else if (answer == 7) {
      cmp_update_placement_nudged(comp_, shp_get(name), 0, 0);
    }
  }
  int32_t rx, ry;
  brd_ref_point_get(&rx, &ry);
  const int32_t nx = x_ + rx, ny = y_ + ry;
  // Back to 64 steps a degree: 90 becomes 5760, and the bottom at 0, -360, becomes -23040.
  const int32_t angle = rotation_ * 64;
  if (nx != comp_->x || ny != comp_->y || angle != comp_->rotation) {
    // cmp_move_to takes no angle, so the rotation is set just before it. Without a change of
    // position or angle both calls are skipped.
    cmp_rotation_set(angle);
    cmp_move_to(comp_, nx, ny, 0);
  }
  if (value_ != comp_->value) {
    // Logged before the copy, while the record still holds the old value, and before the refdes
    // changes below, so the entry names the component by its old refdes.
    backanno_log_add(5, comp_->refdes, comp_->value, value_.c_str(), nullptr);
    copy_name(comp_->value, value_);
  }
  if (locked_) comp_->flags |= CMP_LOCKED;
  else comp_->flags &= static_cast<uint8_t>(~CMP_LOCKED);
  comp_->value_text.height = val_h_;
  comp_->value_text.width = val_w_;
  comp_->value_text.thickness = val_t_ * 10;
  if (refdes_ != comp_->refdes) {
    const std::string old = comp_->refdes;
    // The rename is logged under the old name, which is the one the log entries before it use.
    backanno_log_add(4, old.c_str(), old.c_str(), refdes_.c_str(), nullptr);
    copy_name(comp_->refdes, refdes_);
  }
  comp_->ref_text.height = ref_h_;
  comp_->ref_text.width = ref_w_;
  comp_->ref_text.thickness = ref_t_ * 10;
  cmp_draw(comp_);
  cmp_highlight_on(comp_, 1);
  design_mark_modified(0x200);
  scr_flush();
}

void CEditComponentDlg::OnOK() {
  // A failed exchange or check leaves the dialog open with nothing applied.
  if (!UpdateData(true) || !Validate()) return;
  Apply();
  EndDialog(ui::IDOK);
}

void CEditComponentDlg::OnApply() {
  if (!UpdateData(true) || !Validate()) return;
  Apply();
  // The form starts over from the record, so it shows what was really stored: after Cancel in the
  // shape question the old shape name appears again. Clearing source and selections keeps a second
  // Apply from reusing the earlier file choice.
  source_ = kLocal;
  shape_entry_.clear();
  lib_entry_.clear();
  LoadFromRecord();
  ShowFields();
}

void CEditComponentDlg::OnTextPosition() {
  if (!UpdateData(true) || !Validate()) return;
  // The edits are checked but not applied; Store puts them into the values, and Load restores them
  // when the dialog is opened again with these.
  EndDialog(1706);
}

}  // namespace dlg

void register_component_dialogs() {
  register_component_attributes_dialog();
  register_component_search_dialogs();
  dialog_register(235, [](QWidget* parent, DialogValues& v) -> int32_t {
    dlg::CPlaceComponentDlg d(parent);
    d.Load(v);
    // On Cancel the opener's values stay as they were passed in.
    if (d.DoModal() != ui::IDOK) return 0;
    d.Store(v);
    return 1;
  });
  dialog_register(124, [](QWidget* parent, DialogValues& v) -> int32_t {
    CompRec* comp = v.texts.empty() ? nullptr : cmp_find_by_ref(v.texts[0].c_str());
    // The edit dialog needs a component throughout, so an unknown reference returns 0 before the
    // dialog is built.
    if (!comp) return 0;
    dlg::CEditComponentDlg d(comp, parent);
    d.Load(v);
    const int r = d.DoModal();
    // Done for each outcome, Cancel included, so the opener must go by the result and not by
    // changed values.
    d.Store(v);
    return r == ui::IDOK ? 1 : r == 1706 ? 1706 : 0;
  });
}
