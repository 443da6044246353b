/*
 * Builds and runs a sheet of pages, as tabs or as a wizard. DoModal creates the widgets on its
 * first call, so the pages and wizard mode must be set before it; the button handlers then leave
 * the outcome in result_. Page changes go through SetActivePage, where the old page saves its
 * values and may refuse to be left. A page loads its controls when it first becomes active, so
 * Apply and reject pass over pages never shown.
 */
#include "platform/ui/property_sheet.h"

#include <QApplication>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <algorithm>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include "platform/ui/control_ids.h"

namespace ui {

QRect dlu(int x, int y, int w, int h) {
  // The dialog base units of the font the controls are drawn in.
  QFontMetrics fm(QApplication::font());
  int letters = fm.horizontalAdvance("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
  // The sum over 52 letters is halved with rounding: 364 pixels give 14, then 15 / 2 = 7. The cell
  // is never taken smaller than 6 by 13. With a 7 by 13 cell, 100 by 50 units become 175 by 81
  // pixels, fractions being cut off.
  int bx = std::max((letters / 26 + 1) / 2, 6), by = std::max(fm.height(), 13);
  return QRect(x * bx / 4, y * by / 8, w * bx / 4, h * by / 8);
}

CPropertyPage::CPropertyPage(int template_id, const QString& caption, int cx, int cy)
    : PropertyPage(template_id), caption_(caption) {
  QRect r = dlu(0, 0, cx, cy);
  setFixedSize(r.size());
}

void CPropertyPage::SetModified(bool changed) {
  modified_ = changed;
  if (sheet_) sheet_->UpdateApply();
}

bool CPropertyPage::OnSetActive() {
  // This flag is separate from the base class's private one; the sheet reads it to tell which
  // pages have been loaded.
  if (!initialised_) {
    initialised_ = true;
    OnInitDialog();
  }
  return true;
}

bool CPropertyPage::OnInitDialog() {
  UpdateData(false);
  return true;
}

CPropertySheet::CPropertySheet(const QString& caption, QWidget* parent, int first_page)
    : QDialog(parent), first_(first_page) {
  setWindowTitle(caption);
  setModal(true);
}

void CPropertySheet::AddPage(CPropertyPage* page) {
  page->sheet_ = this;
  pages_.push_back(page);
}

CPropertyPage* CPropertySheet::GetActivePage() const {
  return active_ >= 0 && active_ < GetPageCount() ? pages_[static_cast<size_t>(active_)] : nullptr;
}

namespace {

QPushButton* button(QWidget* parent, int id, const QString& text) {
  auto* b = new QPushButton(text, parent);
  set_id(b, id);
  // With auto-default on, Enter would press whichever button has the focus instead of the one
  // chosen with setDefault.
  b->setAutoDefault(false);
  return b;
}

}  // namespace

void CPropertySheet::Build() {
  built_ = true;
  auto* layout = new QVBoxLayout(this);
  auto* row = new QHBoxLayout;
  row->addStretch();
  if (wizard_) {
    stack_ = new QStackedWidget(this);
    for (CPropertyPage* p : pages_) stack_->addWidget(p);
    layout->addWidget(stack_);
    buttons_[0] = button(this, ID_WIZBACK, tr("< &Back"));
    buttons_[1] = button(this, ID_WIZNEXT, tr("&Next >"));
    buttons_[2] = button(this, ID_WIZFINISH, tr("Finish"));
    buttons_[3] = button(this, IDCANCEL, tr("Cancel"));
    connect(buttons_[0], &QPushButton::clicked, this, [this] { Back(); });
    connect(buttons_[1], &QPushButton::clicked, this, [this] { Next(); });
    connect(buttons_[2], &QPushButton::clicked, this, [this] { Finish(); });
    connect(buttons_[3], &QPushButton::clicked, this, [this] { reject(); });
    for (QPushButton* b : buttons_) row->addWidget(b);
  } else {
    tabs_ = new QTabWidget(this);
    for (CPropertyPage* p : pages_) tabs_->addTab(p, p->Caption());
    layout->addWidget(tabs_);
    buttons_[0] = button(this, IDOK, tr("OK"));
    buttons_[1] = button(this, IDCANCEL, tr("Cancel"));
    buttons_[2] = button(this, ID_APPLY_NOW, tr("&Apply"));
    buttons_[2]->setEnabled(false);
    buttons_[0]->setDefault(true);
    connect(buttons_[0], &QPushButton::clicked, this, [this] {
      if (Apply()) {
        result_ = IDOK;
        done(IDOK);
      }
    });
    connect(buttons_[1], &QPushButton::clicked, this, [this] { reject(); });
    connect(buttons_[2], &QPushButton::clicked, this, [this] {
      // Apply does not clear the modified marks. A page has to call SetModified(false) itself, for
      // instance in OnApply, or the button stays enabled.
      if (Apply()) UpdateApply();
    });
    // A page that refuses to be left puts its tab back.
    connect(tabs_, &QTabWidget::currentChanged, this, [this](int index) {
      // Before the first activation active_ is -1 and the signal is ignored. SetActivePage moves
      // the tab only to the index held in active_, so the signal this causes ends here instead of
      // recursing.
      if (active_ >= 0 && index != active_) SetActivePage(index);
    });
    for (int i = 0; i < 3; ++i) row->addWidget(buttons_[i]);
  }
  layout->addLayout(row);
}

bool CPropertySheet::SetActivePage(int index) {
  if (index < 0 || index >= GetPageCount()) return false;
  CPropertyPage* old = GetActivePage();
  if (old && index != active_ && !old->OnKillActive()) {
    // When the user clicked a tab, the widget has already switched, so it is turned back to the
    // page that refused.
    if (tabs_) tabs_->setCurrentIndex(active_);
    return false;
  }
  active_ = index;
  if (tabs_) tabs_->setCurrentIndex(index);
  if (stack_) stack_->setCurrentIndex(index);
  GetActivePage()->OnSetActive();
  return true;
}

int CPropertySheet::DoModal() {
  if (!built_) Build();
  result_ = IDCANCEL;
  // With no active page, the first activation does not ask a page left from an earlier run to
  // save.
  active_ = -1;
  SetActivePage(first_ < GetPageCount() ? first_ : 0);
  exec();
  return result_;
}

void CPropertySheet::SetWizardButtons(int flags) {
  // Calls before Build are ignored, as the buttons do not exist yet; a page can call this from
  // OnSetActive, which runs later. Flags 5 (back and finish) disable Next and make Finish the
  // default.
  if (!wizard_ || !built_) return;
  buttons_[0]->setEnabled(flags & PSWIZB_BACK);
  buttons_[1]->setEnabled(flags & PSWIZB_NEXT);
  buttons_[2]->setEnabled((flags & PSWIZB_FINISH) != 0);
  (flags & PSWIZB_FINISH ? buttons_[2] : buttons_[1])->setDefault(true);
}

void CPropertySheet::UpdateApply() {
  if (wizard_ || !built_) return;
  bool any = false;
  for (CPropertyPage* p : pages_) any = any || p->IsModified();
  buttons_[2]->setEnabled(any);
}

bool CPropertySheet::Apply() {
  CPropertyPage* page = GetActivePage();
  // The active page has not been left yet, so its values are saved here; the other loaded pages
  // saved theirs when they were left.
  if (page && !page->OnKillActive()) return false;
  for (int i = 0; i < GetPageCount(); ++i) {
    CPropertyPage* p = pages_[static_cast<size_t>(i)];
    if (!p->initialised()) continue;
    if (!p->OnApply()) {
      // Shows the page that refused. Pages before it have already been applied and stay so.
      if (i != active_) SetActivePage(i);
      return false;
    }
  }
  return true;
}

void CPropertySheet::Next() {
  CPropertyPage* page = GetActivePage();
  if (!page || page->OnWizardNext() == -1) return;
  if (active_ + 1 < GetPageCount()) SetActivePage(active_ + 1);
}

void CPropertySheet::Back() {
  CPropertyPage* page = GetActivePage();
  if (!page || page->OnWizardBack() == -1) return;
  // Going back also runs OnKillActive, so a page whose fields fail cannot be left in this
  // direction either.
  if (active_ > 0) SetActivePage(active_ - 1);
}

void CPropertySheet::Finish() {
  CPropertyPage* page = GetActivePage();
  // Only the current page is asked, since the earlier ones saved when they were left. By default
  // OnWizardFinish saves through OnKillActive.
  if (!page || !page->OnWizardFinish()) return;
  result_ = ID_WIZFINISH;
  done(ID_WIZFINISH);
}

void CPropertySheet::reject() {
  for (CPropertyPage* p : pages_)
    if (p->initialised()) p->OnCancel();
  result_ = IDCANCEL;
  done(IDCANCEL);
}

}  // namespace ui
