/*
 * Edits a component's keyword and text pairs in a map instead of in the component. Load fills
 * working_ and loaded_ alike, the field handlers change working_ alone, and Store replaces the
 * loaded entries of the component with the working ones, so a difference between the maps means
 * there is something to save. Leaving a field commits it: the event filter turns focus loss into
 * OnKeywordLeft or OnStringLeft. current_ is the keyword the string field belongs to, which can
 * differ from what is being typed. Store does not renew loaded_, so Load must follow it before
 * editing goes on.
 */
#include "shell/dialogs/component_attributes.h"

#include <QEvent>
#include <QLabel>
#include <QPushButton>
#include <cctype>
#include <cstdio>
#include <vector>

#include "core/board/attributes.h"
#include "core/board/components.h"
#include "core/services.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/property_sheet.h"
#include "shell/dialogs/dialog_registry.h"

namespace dlg {
namespace {
std::string upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The component's own attributes as name/value pairs, in list order.
std::vector<std::pair<std::string, std::string>> own_attributes(const CompRec* comp) {
  std::vector<std::pair<std::string, std::string>> out;
  // The list belongs to this function and is freed below, so names and values are copied into
  // strings first.
  AttrNode* copy = cmp_att_merged(comp, 1);
  for (AttrNode* n = copy; n; n = n->next) {
    char name[ATT_TEXT_LEN + 1], value[ATT_TEXT_LEN + 1];
    att_get(n, name, value);
    out.emplace_back(name, value);
  }
  att_list_free(&copy);
  return out;
}

// Names and values longer than ATT_TEXT_LEN are cut to fit the buffers.
void set_attribute(CompRec* comp, const std::string& name, const std::string& value) {
  char n[ATT_TEXT_LEN + 1], v[ATT_TEXT_LEN + 1];
  std::snprintf(n, sizeof n, "%s", name.c_str());
  std::snprintf(v, sizeof v, "%s", value.c_str());
  att_set(&comp->attributes, n, v);
}
}  // namespace

CComponentAttributesDlg::CComponentAttributesDlg(QWidget* parent) : ui::Dialog(265, parent) {
  setWindowTitle("Component attributes");
  setFixedSize(ui::dlu(0, 0, 230, 96).size());
  ui::place(this, new QLabel("Component:"), -1, 7, 9, 42, 8);
  auto* comps = ui::place(this, new QComboBox, 1772, 50, 7, 90, 12);
  // Qt emits activated for a choice by the user and not when code fills the combo, so OnInitDialog
  // can add items without triggering a component change.
  connect(comps, &QComboBox::activated, this, [this] { OnComponentChosen(); });
  ui::place(this, new QLabel("Keyword:"), -1, 7, 29, 40, 8);
  keywords_ = ui::place(this, new QComboBox, 1773, 50, 27, 90, 12);
  keywords_->setEditable(true);
  // Typed keywords enter the list through OnKeywordLeft and FillKeywords, so the combo must not
  // add them by itself.
  keywords_->setInsertPolicy(QComboBox::NoInsert);
  keywords_->lineEdit()->setMaxLength(ATT_TEXT_LEN);
  // setText does not emit textEdited, so the handler does not call itself; it does move the cursor
  // to the end, hence the saved position.
  connect(keywords_->lineEdit(), &QLineEdit::textEdited, this, [this](const QString& t) {
    if (t != t.toUpper()) {   // upper-case input, the cursor kept
      const int at = keywords_->lineEdit()->cursorPosition();
      keywords_->lineEdit()->setText(t.toUpper());
      keywords_->lineEdit()->setCursorPosition(at);
    }
  });
  connect(keywords_, &QComboBox::activated, this, [this] { OnKeywordChosen(); });
  keywords_->lineEdit()->installEventFilter(this);
  ui::place(this, new QLabel("String:"), -1, 7, 49, 40, 8);
  string_edit_ = ui::place(this, new QLineEdit, 1775, 50, 47, 90, 12);
  string_edit_->installEventFilter(this);
  auto* select = ui::place(this, new QPushButton("Select >>"), 1774, 150, 7, 70, 14);
  connect(select, &QPushButton::clicked, this, [this] { OnSelect(); });
  auto* apply = ui::place(this, new QPushButton("&Apply"), 1553, 150, 47, 70, 14);
  connect(apply, &QPushButton::clicked, this, [this] { OnApply(); });
  ui::place(this, new QPushButton("&OK"), ui::IDOK, 60, 74, 50, 14)->setDefault(false);
  ui::place(this, new QPushButton("&Cancel"), ui::IDCANCEL, 120, 74, 50, 14);
}

CComponentAttributesDlg::~CComponentAttributesDlg() {
  // No focus handling while the children go.
  keywords_->lineEdit()->removeEventFilter(this);
  string_edit_->removeEventFilter(this);
}

void CComponentAttributesDlg::SetComponent(CompRec* comp) {
  comp_ = comp;
  component_text_ = comp ? comp->refdes : "";
}

bool CComponentAttributesDlg::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusOut) {
    if (watched == keywords_->lineEdit()) OnKeywordLeft();
    else if (watched == string_edit_) OnStringLeft();
  }
  // The event still goes to the base class, so the edit field keeps its normal focus handling.
  return ui::Dialog::eventFilter(watched, event);
}

void CComponentAttributesDlg::DoDataExchange(ui::DataExchange& dx) {
  dx.text(1772, component_text_);
  dx.text(1773, keyword_, ATT_TEXT_LEN);
  dx.text(1775, string_, ATT_TEXT_LEN);
}

bool CComponentAttributesDlg::OnInitDialog() {
  auto* comps = ui::control<QComboBox>(this, 1772);
  comps->clear();
  QStringList refs;
  for (CompRec* c = cmp_first(); c; c = c->next) refs << ui::to_qstring(c->refdes);
  refs.sort();
  comps->addItems(refs);
  working_.clear();
  loaded_.clear();
  // With no component set, the first reference in text order is taken, which need not be the first
  // in the component list: C10 sorts before C2.
  if (!comp_ && !refs.isEmpty()) SetComponent(cmp_find_by_ref(ui::to_bytes(refs.first()).c_str()));
  Load();
  FillKeywords();
  ClearKeyword();
  UpdateData(false);
  return true;
}

// Missing predefined keywords are added with empty text to the component itself, before the maps
// are filled, so this takes effect without Store.
void CComponentAttributesDlg::Load() {
  working_.clear();
  loaded_.clear();
  if (!comp_) return;
  const auto first = own_attributes(comp_);
  for (const char* key : kPredefined) {
    bool found = false;
    // A keyword counts as present when a name contains it in whatever letter case: Max_Voltage
    // stands in for VOLTAGE, and no entry is added.
    for (const auto& [name, value] : first) found = found || upper(name).find(key) != std::string::npos;
    if (!found) set_attribute(comp_, key, "");
  }
  // Read a second time so that the entries just added are in both maps and MapsDiffer starts out
  // false.
  for (const auto& [name, value] : own_attributes(comp_)) working_[name] = loaded_[name] = value;
}

void CComponentAttributesDlg::Store() {
  if (!comp_) return;
  const bool changed = MapsDiffer();
  // Deleting what was loaded is how a keyword removed from working_ leaves the component; the
  // second loop alone could only add or replace.
  for (const auto& [name, value] : loaded_) att_delete(&comp_->attributes, att_find(&comp_->attributes, name.c_str()));
  for (const auto& [name, value] : working_) set_attribute(comp_, name, value);
  // The change would be lost at close if the design did not know of it.
  if (changed) design_mark_modified(0x200);
}

// Refilling disturbs the text shown in the combo, so callers run UpdateData(false) afterwards to
// show keyword_ again.
void CComponentAttributesDlg::FillKeywords() {
  const QSignalBlocker quiet(keywords_);
  keywords_->clear();
  QStringList keys;
  for (const auto& [name, value] : working_) keys << ui::to_qstring(name);
  keys.sort();
  keywords_->addItems(keys);
}

void CComponentAttributesDlg::ClearKeyword() {
  keyword_.clear();
  // Without this, a later OnStringLeft would write the emptied string to the previous keyword.
  current_.clear();
  string_.clear();
  keywords_->setCurrentIndex(-1);
}

void CComponentAttributesDlg::AskAndStore() {
  if (!comp_ || !MapsDiffer()) return;
  char text[96];
  std::snprintf(text, sizeof text, "Update the data to component %s?", comp_->refdes);
  if (mbox_yes_no(text, this) == ui::IDYES) Store();
}

void CComponentAttributesDlg::OnComponentChosen() {
  UpdateData(true);
  // comp_ is still the previous component although component_text_ already names the new one, so
  // the question and Store concern the old data. SetComponent must not come earlier.
  AskAndStore();
  SetComponent(cmp_find_by_ref(component_text_.c_str()));
  // Set again from the combo, since SetComponent leaves the text empty if no component was found.
  component_text_ = ui::to_bytes(ui::control<QComboBox>(this, 1772)->currentText());
  Load();
  FillKeywords();
  ClearKeyword();
  UpdateData(false);
}

void CComponentAttributesDlg::OnKeywordChosen() {
  if (keywords_->currentIndex() >= 0) {
    keyword_ = ui::to_bytes(keywords_->currentText());
    const auto it = working_.find(keyword_);
    string_ = it == working_.end() ? "" : it->second;
    current_ = keyword_;
  } else {
    ClearKeyword();
  }
  UpdateData(false);
}

// A known keyword brings up its stored text. A new one joins working_ with empty text while the
// old one stays, so typing over a name adds a keyword and does not rename. An emptied field
// removes the keyword held in current_.
void CComponentAttributesDlg::OnKeywordLeft() {
  if (!UpdateData(true)) return;
  if (!keyword_.empty()) {
    const auto it = working_.find(keyword_);
    current_ = keyword_;
    if (it != working_.end()) {
      string_ = it->second;
    } else {
      string_.clear();
      working_[keyword_] = "";
      FillKeywords();
    }
  } else {
    working_.erase(current_);
    FillKeywords();
    ClearKeyword();
  }
  UpdateData(false);
}

void CComponentAttributesDlg::OnStringLeft() {
  if (!UpdateData(true)) return;
  // The text goes to the keyword last chosen or committed; if that one is not in the map, nothing
  // is stored.
  const auto it = working_.find(current_);
  if (it != working_.end()) {
    it->second = string_;
    FillKeywords();
  }
  UpdateData(false);
}

void CComponentAttributesDlg::OnSelect() {
  if (!UpdateData(true)) return;
  EndDialog(1774);
  // Must run while comp_ still points at the component, because without one AskAndStore returns at
  // once.
  AskAndStore();
  comp_ = nullptr;
}

void CComponentAttributesDlg::OnApply() {
  if (!UpdateData(true)) return;
  Store();
  // Makes the stored state the new basis for comparison; otherwise a later change of component
  // would ask about data already saved.
  Load();
  FillKeywords();
  ClearKeyword();
  UpdateData(false);
}

void CComponentAttributesDlg::OnOK() {
  if (!UpdateData(true)) return;
  EndDialog(ui::IDOK);
  // OK stores without a question, and Store marks the design as modified just when the maps
  // differ.
  Store();
}

}  // namespace dlg

void register_component_attributes_dialog() {
  dialog_register(265, [](QWidget* parent, DialogValues& v) -> int32_t {
    dlg::CComponentAttributesDlg d(parent);
    // An absent or empty reference leaves the component unset, and OnInitDialog then picks one.
    if (!v.texts.empty() && !v.texts[0].empty()) d.SetComponent(cmp_find_by_ref(v.texts[0].c_str()));
    const int r = d.DoModal();
    if (r == 1774) {
      v.texts = {""};
      return 1774;
    }
    return r == ui::IDOK ? 1 : 0;
  });
}
