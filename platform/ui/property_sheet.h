// Property sheets: pages in tabs with OK (1), Cancel (2) and Apply (12321),
// or, in wizard mode, one page at a time with Back (12323), Next (12324),
// Finish (12325) and Cancel (2). A page handler that answers false (or -1
// for the wizard's Next and Back) keeps the user on the page.
//
// Layout helper: dialog templates give positions in dialog units of their
// 8-point font; dlu() turns them into pixels (4 units across, 8 down per
// character cell of the application font's average width and height).
#pragma once
#include <QDialog>
#include <QRect>
#include <QWidget>
#include <vector>

#include "platform/ui/control_ids.h"
#include "platform/ui/dialog.h"

class QPushButton;
class QStackedWidget;
class QTabWidget;

namespace ui {

QRect dlu(int x, int y, int w, int h);
// Makes w a child of parent at the template rectangle, with the control id.
template <class W>
W* place(QWidget* parent, W* w, int id, int x, int y, int cx, int cy) {
  w->setParent(parent);
  if (id >= 0) set_id(w, id);
  w->setGeometry(dlu(x, y, cx, cy));
  return w;
}

inline constexpr int ID_APPLY_NOW = 12321;
inline constexpr int ID_WIZBACK = 12323;
inline constexpr int ID_WIZNEXT = 12324;
inline constexpr int ID_WIZFINISH = 12325;
inline constexpr int PSWIZB_BACK = 1, PSWIZB_NEXT = 2, PSWIZB_FINISH = 4,
                     PSWIZB_DISABLEDFINISH = 8;

class CPropertySheet;

class CPropertyPage : public PropertyPage {
 public:
  // The page's caption is its tab text; size in dialog units.
  CPropertyPage(int template_id, const QString& caption, int cx, int cy);
  const QString& Caption() const { return caption_; }
  CPropertySheet* GetSheet() const { return sheet_; }
  // Marks the page changed; the sheet's Apply button is enabled while any
  // page is.
  void SetModified(bool changed = true);
  bool IsModified() const { return modified_; }

  bool OnSetActive() override;
  virtual bool OnInitDialog();
  // Wizard: 0 goes on, -1 stays.
  virtual int OnWizardNext() { return 0; }
  virtual int OnWizardBack() { return 0; }
  virtual bool OnWizardFinish() { return OnKillActive(); }
  virtual void OnCancel() {}
  bool initialised() const { return initialised_; }

 private:
  friend class CPropertySheet;
  CPropertySheet* sheet_ = nullptr;
  QString caption_;
  bool initialised_ = false;
  bool modified_ = false;
};

class CPropertySheet : public QDialog {
 public:
  CPropertySheet(const QString& caption, QWidget* parent, int first_page = 0);
  void AddPage(CPropertyPage* page);  // the sheet takes the page over
  void SetWizardMode() { wizard_ = true; }
  bool IsWizard() const { return wizard_; }
  // 1 (OK) or 12325 (Finish) when the sheet ended through them, else 2.
  int DoModal();
  void SetWizardButtons(int flags);
  int GetActiveIndex() const { return active_; }
  CPropertyPage* GetActivePage() const;
  CPropertyPage* GetPage(int i) const { return pages_.at(static_cast<size_t>(i)); }
  int GetPageCount() const { return static_cast<int>(pages_.size()); }
  // Where a script looks for controls first.
  QWidget* VisiblePage() const { return GetActivePage(); }
  // Apply follows the pages' modified marks.
  void UpdateApply();
  bool SetActivePage(int index);
  // The page DoModal starts on.
  void SetFirstPage(int index) { first_ = index; }

 protected:
  void reject() override;
  void accept() override {}

 private:
  void Build();
  bool Apply();
  void Next();
  void Back();
  void Finish();
  std::vector<CPropertyPage*> pages_;
  QTabWidget* tabs_ = nullptr;
  QStackedWidget* stack_ = nullptr;
  QPushButton* buttons_[4] = {};  // tabs: OK, Cancel, Apply; wizard: Back, Next, Finish, Cancel
  bool wizard_ = false;
  bool built_ = false;
  int first_ = 0;
  int active_ = -1;
  int result_ = 2;
};

}  // namespace ui
