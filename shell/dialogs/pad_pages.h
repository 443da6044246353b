// "Pad sizes" and "Via sizes": one page class for pad codes 0 to 239 or via
// codes 240 to 255, each code with its inner, top and bottom rows, edited in
// a working list written to the pad table on Apply; and the aperture codes
// dialog (306) behind "&Apertures>>".
#pragma once
#include <QComboBox>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/ui/dialog.h"
#include "shell/dialogs/pref_page.h"

// clearance, X1, X2, Y, radius, drill, then the four aperture numbers.
struct PadSizeRecord {
  std::array<int32_t, 10> v{};
  bool operator==(const PadSizeRecord&) const = default;
};

struct PadCodeSizes {
  std::array<PadSizeRecord, 3> rows;   // 0 inner, 1 top, 2 bottom
  bool via = false;
  // Row 3 ("all layers") and rows outside 0..2 read the top row.
  const PadSizeRecord& row(int32_t r) const { return rows[r >= 0 && r <= 2 ? r : 1]; }
  bool RowsEqual() const { return rows[0] == rows[1] && rows[1] == rows[2]; }
};

class PadSizeList {
 public:
  void Build(bool via);
  void Fill(QComboBox* list, int32_t row);
  std::string Text(int32_t position, int32_t row) const;
  int32_t Get(int32_t position, int32_t row, int32_t item) const;
  // Checks and clamps the record first (61550 over parent when negative).
  bool Store(int32_t position, int32_t row, PadSizeRecord record, bool replace_text, QWidget* parent);
  // An entry differs from the pad table, row skip_row of skip_position aside.
  bool Differs(int32_t skip_position, int32_t skip_row) const;
  void WriteBack() const;
  int32_t size() const { return static_cast<int32_t>(entries_.size()); }
  const PadCodeSizes& at(int32_t p) const { return entries_[static_cast<size_t>(p)]; }
  int32_t Code(int32_t position) const { return via_ ? position + 240 : position; }
  // The pad table's record of a code and row (row 3: the top row).
  static PadSizeRecord Core(int32_t code, int32_t row);

 private:
  std::vector<PadCodeSizes> entries_;
  bool via_ = false;
  QComboBox* list_ = nullptr;
};

// Negative sizes fail (61550 "pad sizes"); the radius and Y are clamped
// to what X1, X2 and Y allow.
bool pad_record_check(PadSizeRecord& r, QWidget* parent);

class CPadProperty : public PrefPage {
 public:
  CPadProperty(int template_id, int32_t via);
  bool OnInitDialog() override;
  bool OnKillActive() override;
  bool OnApply() override;
  void OnCodeSelected();
  void OnLayerSelected();
  void OnCopyToAll();
  void OnApertures();
  int32_t position = 0;   // preset by the sheet builder
  int32_t row() const { return row_; }
  const PadSizeList& working() const { return list_; }

 protected:
  void Exchange(ui::DataExchange& dx) override;
  bool IsChanged() const override;

 private:
  void SetRow(int32_t row);
  void ShowPosition(int32_t p);
  void FillLayers(bool all);
  int32_t LayerIndex() const;
  int32_t via_;
  int32_t row_ = 1;
  PadSizeRecord edit_;
  PadSizeList list_;
};

class CApertureCodesDlg : public ui::Dialog {
 public:
  CApertureCodesDlg(PadSizeRecord& record, QWidget* parent);

 protected:
  void DoDataExchange(ui::DataExchange& dx) override;
  void OnOK() override;

 private:
  PadSizeRecord& record_;
  std::array<int32_t, 4> codes_{};
};

// The frame's command reaches it by id through the port, whose Qt-free
// stand-in in shell/dialog_state.h has the same name outside this namespace.
namespace dialogs {

// "Edit padstack" (278): switches sides of the pad stack of the selected
// pads and vias. DoModal: 1 OK, 2 Cancel, or 1849 "&From screen >>" (the
// opener lets the user pick pads, then shows it again).
class CEditPadstackDlg : public ui::Dialog {
 public:
  explicit CEditPadstackDlg(QWidget* parent = nullptr);

 protected:
  bool OnInitDialog() override;

 private:
  void Run(void (*command)());
};

}  // namespace dialogs

// Dialog 278 for the port: no values; the result as DoModal's (0 for Cancel).
void register_pad_dialogs();
