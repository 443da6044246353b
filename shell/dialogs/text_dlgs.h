// The text dialogs: the board text (241, "Create text" or "Change text")
// with its layer, and the shape editor's "Change text" (297), whose string
// cannot be changed. Both hand every value back to their caller and change
// no core data.
#pragma once
#include <QWidget>
#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"

namespace dlg {

// What both dialogs edit; rotation in whole degrees 0..359 after OK.
class CTextDlgBase : public ui::Dialog {
 public:
  CTextDlgBase(int template_id, QWidget* parent);
  std::string text;
  int32_t height = 0, width = 0;  // nm
  int32_t thickness = 1;          // 1..25
  int32_t rotation = 0;           // degrees

  // Degrees brought into 0..359.
  static int32_t normal_degrees(int64_t degrees);

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void OnOK() override;
};

class CCreateTextDlg : public CTextDlgBase {
 public:
  // caption: 61536 "Create text" or 61537 "Change text"; layer a layer
  // number (0 and -3 the special layers).
  CCreateTextDlg(int32_t caption, QWidget* parent);
  int32_t layer = 0;

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;

 private:
  int32_t entry_ = 0;  // of the layer combo
};

class CChangeTextDlg : public CTextDlgBase {
 public:
  explicit CChangeTextDlg(QWidget* parent);
};

}  // namespace dlg

// Dialog 241 for dlg_text: ints [height, width, thickness, layer, rotation
// in degrees, create], texts [text, caption]; the same back on OK (1).
// Dialog 297 for dlg_shape_text: ints [height, width, thickness, rotation in
// degrees], texts [text].
void register_text_dialogs();
