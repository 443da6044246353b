/*
 * Lists a design's variants and lets the user pick one. CollectVariants fills the caller's vector
 * in host order, and ChooseVariant lends raw pointers from it to the dialog, so the vector must
 * outlive the dialog. Its positions must also still match the host's variant indexes when the
 * choice is selected.
 */
#include "addins/framework/variants_dialog.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "addins/framework/addin_app.h"
#include "platform/com/bstr.h"
#include "platform/ui/property_sheet.h"

using ui::place;

CVariantsDlg::CVariantsDlg(QWidget* parent) : Dialog(129, parent) {
  setWindowTitle(tr("Variants"));
  setFixedSize(ui::dlu(0, 0, 180, 127).size());
  auto* text = place(this, new QLabel(tr("More then one variant was found, select the variant for "
                                         "which this list will be created.")),
                     -1, 10, 10, 160, 18);
  text->setWordWrap(true);
  list_ = place(this, new QListWidget, 1000, 10, 33, 160, 56);
  list_->setSortingEnabled(true);
  auto* ok = place(this, new QPushButton(tr("OK")), 1, 10, 103, 50, 14);
  ok->setDefault(true);
  place(this, new QPushButton(tr("Cancel")), 2, 120, 103, 50, 14);
  connect(list_, &QListWidget::itemDoubleClicked, this, [this] { OnOK(); });
  connect(list_, &QListWidget::currentRowChanged, this, [this] { OnSelchangeList(); });
}

void CVariantsDlg::DoDataExchange(ui::DataExchange& dx) {
  if (dx.save()) {
    QListWidgetItem* item = list_->currentItem();
    selected = item ? ui::to_bytes(item->text()) : "";
  }
}

bool CVariantsDlg::OnInitDialog() {
  if (items)
    for (CVariantItem* v : *items) {
      auto* entry = new QListWidgetItem(ui::to_qstring(v->name));
      // Each entry carries its item's pointer because sorting breaks the link between row and
      // position: items B, A are shown as A, B, so row 0 is items[1].
      entry->setData(Qt::UserRole, QVariant::fromValue(static_cast<void*>(v)));
      list_->addItem(entry);
    }
  if (list_->count() > 0) list_->setCurrentRow(0);
  // Called directly so that chosen agrees with the current row before the user touches the list,
  // and is null when the list is empty.
  OnSelchangeList();
  return Dialog::OnInitDialog();
}

void CVariantsDlg::OnSelchangeList() {
  QListWidgetItem* item = list_->currentItem();
  chosen = item ? static_cast<CVariantItem*>(item->data(Qt::UserRole).value<void*>()) : nullptr;
}

void CollectVariants(IHostDesign* design, std::vector<std::unique_ptr<CVariantItem>>* variants) {
  if (!design) return;
  LONG n = 0, status = 0;
  design->GetVariantCount(&n);
  for (LONG i = 0; i < n; ++i) {
    design->SelectVariant(i, &status);
    BStr name;
    design->GetVariantName(name.out());
    variants->push_back(std::make_unique<CVariantItem>(CVariantItem{name.ansi()}));
  }
}

bool ChooseVariant(IHostApplication* host, IHostDesign* design,
                   const std::vector<std::unique_ptr<CVariantItem>>& variants, CVariantItem** chosen) {
  // No SelectVariant call is needed here if the list came from CollectVariants, whose walk ends
  // with the last variant selected.
  if (variants.size() == 1) {
    *chosen = variants.front().get();
    return true;
  }
  std::vector<CVariantItem*> items;
  for (auto& v : variants) items.push_back(v.get());
  host->EnableModeless(0);
  CVariantsDlg dialog(addin_main_widget());
  dialog.items = &items;
  bool ok = dialog.DoModal() == ui::IDOK;
  // Comes before the test of ok, so that Cancel enables the host's windows again too.
  host->EnableModeless(VARIANT_TRUE);
  if (!ok) return false;
  *chosen = dialog.chosen;
  LONG status = 0;
  // The pointer is looked up in the unsorted vector because its position there is the index the
  // host expects.
  for (size_t i = 0; i < variants.size(); ++i)
    if (design && variants[i].get() == dialog.chosen) design->SelectVariant(static_cast<LONG>(i), &status);
  return true;
}
