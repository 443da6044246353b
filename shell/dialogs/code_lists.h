// The lists every dialog shows to choose a trace code, a via code, a pad
// code, a text corner or a layer, and the code selection dialog (258) the
// core asks through.
//
// A list carries the code of each entry: trace lists skip undefined codes,
// so an entry's position is not its code once a code is left out.
#pragma once
#include <QComboBox>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"

struct CodeList {
  std::vector<std::string> texts;
  std::vector<int32_t> codes;  // per entry: the trace code, the via code, the corner
  bool filled = false;         // false: the one entry saying nothing is defined
  // The entry of code, -1 when the list has none.
  int32_t position_of(int32_t code) const;
  // The code of entry position, -1 when it is none (or not filled).
  int32_t code_at(int32_t position) const;
};

// Trace codes 0 to 31 with a width and a clearance: form 0 "code: %2d,
// width: %9.9s, clearance: %9.9s", form 1 "cd: %2d, width: %8.8s, clr: %8.8s".
// None defined: the single entry 61540, not filled.
CodeList trace_code_list(int32_t form);
// "Calculated via code" (code -1), then the defined via codes in code order.
CodeList via_code_list();
// "Normal", "Upper-Right", "Lower-Right", "Lower-Left", "Upper-Left".
CodeList text_corner_list();
// Fills combo with the list's texts; a list that is not filled is disabled.
void fill_code_combo(QComboBox* combo, const CodeList& list);
// Entry c for every pad code c from 0 that the core describes, up to the
// first it does not; the count.
int32_t fill_pad_code_combo(QComboBox* combo);
// The name of the layer at stack position p (0 the top).
std::string layer_position_name(int32_t p);
// Fills a combo with the design's layer names in stack order, top first.
void fill_layer_combo(QComboBox* combo);

class CCodeSelectionDlg : public ui::Dialog {
 public:
  // kind: 0 or 1 trace codes, 2 via codes, 3 text corners; index is the
  // position to preselect.
  CCodeSelectionDlg(uint16_t title_msg, int32_t index, int32_t kind, QWidget* parent);
  int32_t GetSelection() const { return index_; }
  const CodeList& list() const { return list_; }

 protected:
  bool OnInitDialog() override;
  void OnOK() override;

 private:
  QComboBox* combo_;
  CodeList list_;
  int32_t kind_;
  int32_t index_;
  uint16_t title_msg_;
};

// Dialog 258 for dlg_select_code: ints [title message, index, kind]. For
// kinds 0 and 1 the index is a trace code both ways; via codes and corners
// are positions.
void register_code_dialogs();
