// The small dialogs of the component menu: "Search component" (277),
// "Component list" (289), "Component renumber" (112) and "Set global
// component text size" (310).
//
// Values: 277, 289 and 310 take none and do their own work. 112 gives back
// texts [mask, upper case]; ints [direction 0 horizontal / 1 vertical,
// start corner 0..3] on OK, which the opener renumbers with; Apply
// renumbers while the dialog stays open.
#pragma once
#include <QComboBox>
#include <QLabel>
#include <QPixmap>
#include <cstdint>
#include <string>

#include "platform/ui/dialog.h"

struct CompRec;

namespace dlg {

class CSearchComponentDlg : public ui::Dialog {
 public:
  explicit CSearchComponentDlg(QWidget* parent = nullptr);
  CompRec* found() const { return found_; }

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void OnOK() override;

 private:
  void Search();
  void Show(bool ok);
  std::string text_;
  CompRec* found_ = nullptr;
};

class CComponentListDlg : public ui::Dialog {
 public:
  explicit CComponentListDlg(QWidget* parent = nullptr);

 protected:
  bool OnInitDialog() override;
};

class CComponentRenumberDlg : public ui::Dialog {
 public:
  explicit CComponentRenumberDlg(QWidget* parent = nullptr);
  // The preview bitmap of the fields: 235 + start corner + 4 * direction.
  int32_t preview_id() const { return 235 + corner_ + 4 * direction_; }
  std::string mask() const;
  int32_t direction() const { return direction_; }
  int32_t corner() const { return corner_; }
  // Bitmaps 235 to 242: the order of the numbers from the start corner.
  static QPixmap PreviewBitmap(int32_t id);

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;

 private:
  void Renumber();
  QLabel* preview_;
  int32_t direction_ = 0, corner_ = 0;
  std::string mask_;
};

class CComponentTextSizeDlg : public ui::Dialog {
 public:
  explicit CComponentTextSizeDlg(QWidget* parent = nullptr);

 protected:
  bool OnInitDialog() override;
  void DoDataExchange(ui::DataExchange& dx) override;
  void OnOK() override;

 private:
  int32_t height_ = 0, width_ = 0, thickness_ = 0;
};

}  // namespace dlg

// Registers 277, 289, 112 and 310.
void register_component_search_dialogs();
