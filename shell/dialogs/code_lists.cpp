/*
 * Builds the choice lists for trace codes, via codes and text corners, fills combo boxes from them
 * and runs the code selection dialog 258. A CodeList keeps texts and codes in step, so position_of
 * and code_at translate between a combo position and a code. The registered handler does this for
 * trace codes on the way in and out; vias and text corners travel as positions.
 */
#include "shell/dialogs/code_lists.h"

#include <QPushButton>
#include <cstdio>

#include "core/board/layers.h"
#include "core/board/technology.h"
#include "core/services.h"
#include "platform/ui/control_ids.h"
#include "platform/ui/property_sheet.h"
#include "shell/dialogs/dialog_registry.h"

int32_t CodeList::position_of(int32_t code) const {
  // The placeholder of an unfilled list has code -1 and would otherwise be found at position 0.
  if (!filled) return -1;
  for (size_t i = 0; i < codes.size(); ++i)
    if (codes[i] == code) return static_cast<int32_t>(i);
  return -1;
}

// The range test also covers -1, a combo box without a selection.
int32_t CodeList::code_at(int32_t position) const {
  if (!filled || position < 0 || position >= static_cast<int32_t>(codes.size())) return -1;
  return codes[static_cast<size_t>(position)];
}

CodeList trace_code_list(int32_t form) {
  CodeList list;
  for (int32_t code = 0; code < 32; ++code) {
    int32_t width = tec_trace_width(code), clearance = tec_trace_clearance(code);
    // A code lacking a width or clearance is skipped, so positions and codes drift apart: with
    // only 0, 1 and 5 defined, code 5 sits at position 2.
    if (width == -1 || clearance == -1) continue;
    char w[40], c[40], line[120];
    coord_format(width, w, 1);
    coord_format(clearance, c, 1);
    // Width and precision together pad and cut each value to the same length, which keeps the
    // columns even.
    std::snprintf(line, sizeof line,
                  form == 0 ? "code: %2d, width: %9.9s, clearance: %9.9s" : "cd: %2d, width: %8.8s, clr: %8.8s",
                  code, w, c);
    list.texts.push_back(line);
    list.codes.push_back(code);
  }
  // Taken before the placeholder text goes in, so that entry does not count as a choice.
  list.filled = !list.texts.empty();
  if (!list.filled) {
    list.texts.push_back(ui::load_string(61540));
    list.codes.push_back(-1);
  }
  return list;
}

// The first entry stands for no via code, so the n-th via code is at position n + 1. The list ends
// at the first n without a size text.
CodeList via_code_list() {
  CodeList list;
  list.filled = true;
  list.texts.push_back(ui::load_string(61546));
  list.codes.push_back(-1);
  via_list_defined();
  const int32_t* codes = via_list();
  for (int32_t n = 0; n < 16; ++n) {
    char text[128];
    if (!via_code_size_text(n, text, sizeof text)) break;
    list.texts.push_back(text);
    list.codes.push_back(codes[n]);
  }
  return list;
}

CodeList text_corner_list() {
  CodeList list;
  list.texts = {"Normal", "Upper-Right", "Lower-Right", "Lower-Left", "Upper-Left"};
  list.codes = {0, 1, 2, 3, 4};
  list.filled = true;
  return list;
}

void fill_code_combo(QComboBox* combo, const CodeList& list) {
  combo->clear();
  for (const std::string& t : list.texts) combo->addItem(QString::fromStdString(t));
  combo->setEnabled(list.filled);
}

// Stops at the first code without a text, so position and code are equal: with 0 to 4 defined the
// result is 5.
int32_t fill_pad_code_combo(QComboBox* combo) {
  combo->clear();
  char text[128];
  for (int32_t code = 0; code <= 239; ++code) {
    text[0] = 0;
    if (!pad_code_size_text(code, text, sizeof text) || !text[0]) break;
    combo->addItem(ui::to_qstring(text));
  }
  return combo->count();
}

std::string layer_position_name(int32_t p) {
  char name[64] = "";
  lay_pos_name(p, name, sizeof name);
  return name;
}

// The combo position is the layer position itself.
void fill_layer_combo(QComboBox* combo) {
  combo->clear();
  for (int32_t p = 0; p < lay_count(); ++p) combo->addItem(ui::to_qstring(layer_position_name(p)));
}

CCodeSelectionDlg::CCodeSelectionDlg(uint16_t title_msg, int32_t index, int32_t kind, QWidget* parent)
    : ui::Dialog(258, parent), kind_(kind), index_(index), title_msg_(title_msg) {
  setWindowTitle("Dialog");
  setFixedSize(ui::dlu(0, 0, 186, 46).size());
  combo_ = ui::place(this, new QComboBox, 1762, 7, 7, 172, 12);
  auto* ok = ui::place(this, new QPushButton("&OK"), ui::IDOK, 68, 26, 50, 14);
  ok->setDefault(true);
}

// Kinds 0 and 1 list traces, 2 vias, 3 text corners; another kind gives an empty, disabled combo
// box.
bool CCodeSelectionDlg::OnInitDialog() {
  if (kind_ == 2) list_ = via_code_list();
  else if (kind_ == 3) list_ = text_corner_list();
  else if (kind_ >= 0 && kind_ <= 1) list_ = trace_code_list(0);
  else list_ = CodeList{};
  fill_code_combo(combo_, list_);
  if (list_.texts.empty()) combo_->setEnabled(false);
  // An index past the end selects nothing; an unfilled list shows its placeholder at 0.
  combo_->setCurrentIndex(list_.filled ? (index_ < combo_->count() ? index_ : -1) : 0);
  const char* title = msg_get_text(title_msg_);
  setWindowTitle(QString::fromLocal8Bit(title ? title : ""));
  return true;
}

// Ends with 1 even without a usable list; the selection is then -1.
void CCodeSelectionDlg::OnOK() {
  index_ = -1;
  if (list_.filled && kind_ >= 0 && kind_ <= 3) index_ = combo_->currentIndex();
  EndDialog(1);
}

void register_code_dialogs() {
  // The ints are title message, code or position, and kind. Fewer than three give 0, as Cancel
  // does, and Cancel leaves them unchanged.
  dialog_register(258, [](QWidget* parent, DialogValues& v) -> int32_t {
    if (v.ints.size() < 3) return 0;
    const int32_t kind = v.ints[2];
    const bool trace = kind == 0 || kind == 1;
    int32_t position = trace ? trace_code_list(0).position_of(v.ints[1]) : v.ints[1];
    CCodeSelectionDlg dlg(static_cast<uint16_t>(v.ints[0]), position, kind, parent);
    if (dlg.DoModal() != 1) return 0;
    v.ints[1] = trace ? dlg.list().code_at(dlg.GetSelection()) : dlg.GetSelection();
    return 1;
  });
}
