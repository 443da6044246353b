// The Variants dialog, the report sort pages and the output pages, driven
// off-screen as a user would, with screenshots of each.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QTreeWidget>
#include <sstream>

#include "addins/framework/variants_dialog.h"
#include "addins/pinreport/pin_report.h"
#include "addins/reports/bom_report.h"
#include "addins/reports/report_pages.h"
#include "addins/reports/xref_report.h"
#include "outside/host/host_app.h"
#include "tests/addins/test_addin.h"
#include "tests/support/qt/qt_harness.h"

namespace {

using qt_test::find;
using qt_test::screenshot;

TEST(VariantsDialog, ListsSortedPreselectsTheFirstAndADoubleClickIsOK) {
  CVariantItem b{"B"}, a{"A"};
  std::vector<CVariantItem*> items = {&b, &a};
  {
    CVariantsDlg dlg(nullptr);
    dlg.items = &items;
    qt_test::ModalAnswers answers;
    answers.then([](QWidget* w) {
      auto* list = find<QListWidget>(1000, w);
      ASSERT_TRUE(list);
      EXPECT_EQ(list->item(0)->text(), "A");
      EXPECT_EQ(list->currentRow(), 0);
      screenshot(w, "variants");
      EXPECT_TRUE(ui::run_step(w, "1"));
    });
    EXPECT_EQ(dlg.DoModal(), 1);
    EXPECT_EQ(dlg.chosen, &a);
  }
  {
    CVariantsDlg dlg(nullptr);
    dlg.items = &items;
    qt_test::ModalAnswers answers;
    answers.then([](QWidget* w) {
      auto* list = find<QListWidget>(1000, w);
      QListWidgetItem* item = list->item(1);
      list->setCurrentItem(item);
      emit list->itemDoubleClicked(item);
    });
    EXPECT_EQ(dlg.DoModal(), 1);
    EXPECT_EQ(dlg.chosen, &b);
  }
  {
    CVariantsDlg dlg(nullptr);
    dlg.items = &items;
    qt_test::ModalAnswers answers;
    answers.then([](QWidget* w) { ui::run_step(w, "2"); });
    EXPECT_EQ(dlg.DoModal(), 2);
    EXPECT_EQ(dlg.chosen, &a);  // as the opening left it
  }
}

// The host with a design, and the test add-in connected to it so the
// pages' messages reach the host's message boxes.
class Pages : public ::testing::Test {
 protected:
  void SetUp() override {
    app_ = host::host_app_create();
    app_->out = &boxes_;
    auto d = std::make_shared<host::Design>();
    std::string error;
    ASSERT_TRUE(host::load_design(SV_SOURCE_DIR "/tests/data/reports/edge.txt", d.get(), &error));
    app_->design = d;
    conn_ = create_test_addin();
    LONG out = 0;
    VARIANT_BOOL ok = 0;
    conn_->ConnectAddIn(app_, 1, &out, &ok);
  }
  void TearDown() override {
    conn_->DisconnectAddIn(0);
    conn_ = nullptr;
    app_->release_addins();
    app_->Release();
  }
  host::HostApp* app_ = nullptr;
  ComPtr<IHostAddIn> conn_;
  std::stringstream boxes_;
};

std::vector<std::string> titles(QTreeWidget* list) {
  std::vector<std::string> t;
  for (int i = 0; i < list->columnCount(); ++i)
    t.push_back(list->headerItem()->text(i).toStdString());
  return t;
}

TEST_F(Pages, SortPageColumnsClicksAndVariants) {
  xreflist::CXrefReport job(app_);
  job.CollectVariants();
  job.variants.push_back(std::make_unique<xreflist::CReportData>("Second"));
  std::vector<reports::CRecordTable*> tables;
  for (auto& v : job.variants) tables.push_back(&v->PartTable());
  std::vector<std::string> keys = {"Item name", "Tag", "Item name", "Refdes"};
  ui::CPropertySheet sheet("Cross reference settings", nullptr);
  auto* page = new reports::CAdvancedSort(xreflist::XrefKind(), false, tables, keys);
  sheet.AddPage(page);
  sheet.SetWizardMode();
  qt_test::ModalAnswers answers;
  answers.then([&](QWidget* w) {
    auto* list = find<QTreeWidget>(1016, w);
    ASSERT_TRUE(list);
    // A key twice shows twice; the key list read back holds it once.
    EXPECT_EQ(titles(list), (std::vector<std::string>{"Item name", "Tag", "Item name", "Refdes"}));
    EXPECT_EQ(keys, (std::vector<std::string>{"Item name", "Tag", "Refdes"}));
    EXPECT_EQ(list->topLevelItem(0)->text(0), "C1");
    screenshot(w, "xref_sort_page");
    // Column 0 opens as clicked once: descending, ascending, descending.
    QHeaderView* h = list->header();
    emit h->sectionClicked(0);
    EXPECT_TRUE(page->descending);
    EXPECT_EQ(list->topLevelItem(0)->text(0), "X1");
    emit h->sectionClicked(0);
    EXPECT_FALSE(page->descending);
    emit h->sectionClicked(1);
    EXPECT_FALSE(page->descending);
    EXPECT_EQ(keys, (std::vector<std::string>{"Tag", "Item name", "Refdes"}));
    // Removing a title removes both of its columns; the add combo offers it.
    auto* remove = find<QComboBox>(1011, w);
    remove->setCurrentIndex(remove->findText("Item name"));
    qt_test::click(1019, w);
    EXPECT_EQ(titles(list), (std::vector<std::string>{"Tag", "Refdes"}));
    auto* add = find<QComboBox>(1010, w);
    EXPECT_GE(add->findText("Item name"), 0);
    EXPECT_GE(add->findText("Note"), 0);  // an attribute of the records
    add->setCurrentIndex(add->findText("Note"));
    qt_test::click(1018, w);
    EXPECT_EQ(titles(list), (std::vector<std::string>{"Note", "Tag", "Refdes"}));
    // A dragged header changes the stored order only when the page is left.
    h->moveSection(2, 0);
    emit h->sectionClicked(2);
    EXPECT_EQ(keys, (std::vector<std::string>{"Refdes", "Note", "Tag"}));
    // Another variant keeps the columns and shows its own records.
    auto* variant = find<QComboBox>(1020, w);
    EXPECT_EQ(variant->itemText(0), "Only");
    variant->setCurrentIndex(variant->findText("Second"));
    emit variant->activated(variant->currentIndex());
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(page->CurrentIndex(), 1);
    qt_test::click(ui::IDCANCEL, w);
  });
  EXPECT_EQ(sheet.DoModal(), ui::IDCANCEL);
}

TEST_F(Pages, BomSortPageWithNoKeysShowsNoColumns) {
  bom::CBomReport job(app_);
  std::vector<std::unique_ptr<bom::CReportVariant>> variants;
  bom::Collect(app_->design ? nullptr : nullptr, nullptr, &variants);
  variants.push_back(std::make_unique<bom::CReportVariant>("Only"));
  std::vector<reports::CRecordTable*> tables = {variants[0].get()};
  std::vector<std::string> keys;
  ui::CPropertySheet sheet("Bom settings", nullptr);
  sheet.AddPage(new reports::CAdvancedSort(bom::BomKind(), false, tables, keys));
  sheet.SetWizardMode();
  qt_test::ModalAnswers answers;
  answers.then([&](QWidget* w) {
    EXPECT_EQ(find<QTreeWidget>(1016, w)->columnCount(), 0);
    EXPECT_EQ(find<QComboBox>(1010, w)->count(), 5);  // every fixed key
    EXPECT_FALSE(find<QWidget>(1019, w)->isEnabled());
    screenshot(w, "bom_sort_page");
    qt_test::click(ui::IDCANCEL, w);
  });
  sheet.DoModal();
}

TEST_F(Pages, OutputPagesCheckTheirPaths) {
  reports::OutputChoice choice;
  choice.paths[0] = "/no/such/dir/a.Ref";
  choice.paths[1] = "/tmp/a.cRef";
  choice.paths[2] = "/tmp/a.html";
  ui::CPropertySheet sheet("Cross reference settings", nullptr);
  sheet.AddPage(new reports::COutputFiles(xreflist::XrefKind(), choice));
  sheet.SetWizardMode();
  qt_test::ModalAnswers answers;
  answers.then([&](QWidget* w) {
    screenshot(w, "xref_output_page");
    qt_test::click(ui::ID_WIZFINISH, w);  // the classic path is invalid: the page stays
    EXPECT_TRUE(w->isVisible());
    qt_test::click(1002, w);  // the classic style off: its path is not checked
    EXPECT_FALSE(find<QLineEdit>(1003, w)->isEnabled());
    qt_test::click(ui::ID_WIZFINISH, w);
  });
  EXPECT_EQ(sheet.DoModal(), ui::ID_WIZFINISH);
  EXPECT_NE(boxes_.str().find("The path for the text style Cross Reference file is invalid"),
            std::string::npos)
      << boxes_.str();
  EXPECT_FALSE(choice.flags[0]);
  EXPECT_EQ(choice.paths[2], "/tmp/a.html");
}

TEST_F(Pages, PinOutputPageChecksBothPaths) {
  pinreport::PinOutput out;
  out.htmlPath = "/no/such/dir/a.htm";
  out.commaPath = "/tmp/a.clist";
  qt_test::ModalAnswers answers;
  answers.then([&](QWidget* w) {
    screenshot(w, "pin_output_page");
    // A change enables Apply, which applies without closing the sheet.
    auto* apply = find<QWidget>(ui::ID_APPLY_NOW, w);
    EXPECT_FALSE(apply->isEnabled());
    find<QLineEdit>(1006, w)->setText("/tmp/b.clist");
    EXPECT_TRUE(apply->isEnabled());
    qt_test::click(ui::ID_APPLY_NOW, w);  // the HTML path is invalid: nothing applied
    EXPECT_EQ(out.commaPath, "/tmp/a.clist");
    qt_test::click(1002, w);  // HTML off: its path is still checked
    qt_test::click(ui::IDOK, w);
    EXPECT_TRUE(w->isVisible());
    find<QLineEdit>(1003, w)->setText("/tmp/a.htm");
    qt_test::click(ui::IDOK, w);
  });
  EXPECT_TRUE(pinreport::RunPinSheet(out));
  EXPECT_NE(boxes_.str().find("The path for the classic style BOM file is invalid"),
            std::string::npos);
  EXPECT_FALSE(out.html);
  EXPECT_EQ(out.htmlPath, "/tmp/a.htm");
}

}  // namespace
