// The bridge control's property page as its sheet shows it.
#include <QLabel>

#include "ddebridge/ddebridge_proppage.h"
#include "gtest/gtest.h"
#include "tests/support/qt/qt_harness.h"

TEST(BridgePropertyPage, GeneralPageShowsItsNote) {
  ui::CPropertySheet sheet("Ddebridge Control Properties", nullptr);
  auto* page = new CDdebridgePropPage;
  sheet.AddPage(page);
  qt_test::ModalAnswers answers;
  // DoModal blocks, so the checks are queued beforehand and run while the sheet is open. The click
  // on button 1 then ends the sheet, and DoModal returns that same 1; without it the test would
  // hang.
  answers.then([&](QWidget* modal) {
    EXPECT_EQ(page->Caption(), "General");
    EXPECT_EQ(page->objectName(), "200");
    auto* note = page->findChild<QLabel*>();
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text(),
              "This windowless ActiveX control provides a 32 bit wrapper around simlink.");
    qt_test::screenshot(modal, "ddebridge_general");
    qt_test::click(1, modal);
  });
  EXPECT_EQ(sheet.DoModal(), 1);
}
