// Resizable control bars and the dialog bar in an 800 x 600 frame.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>

#include "platform/sys/resources.h"
#include "platform/ui/control_ids.h"
#include "shared/app_profile.h"
#include "shared/resize_bar.h"
#include "tests/support/qt/qt_harness.h"

namespace {

const char* const kSection = "Bars";

// Notes the change argument before handing the call to the base class, so the bar behaves as usual
// while a test reads the history.
struct Recording : CResizeControlBar {
  using CResizeControlBar::CResizeControlBar;
  std::vector<int> changes;
  void OnSizedOrDocked(int cx, int cy, bool floating, int c) override {
    changes.push_back(c);
    CResizeControlBar::OnSizedOrDocked(cx, cy, floating, c);
  }
};

class ResizeBarTest : public ::testing::Test {
 protected:
  ResizeBarTest() : state_(&table_), scope_(state_) {
    table_.strings[2] = "Allow docking";
    table_.strings[3] = "Hide";
    table_.strings[4] = "Float in MDI window";
    frame_.resize(800, 600);
    frame_.setCentralWidget(new QWidget);
    // Cleared here and again in the destructor, so sizes stored by one test or an interrupted run
    // cannot reach the next.
    DeleteProfileSection(kSection);
  }
  ~ResizeBarTest() override { DeleteProfileSection(kSection); }

  // Declaration order matters: state_ takes the address of table_ and scope_ takes state_. frame_
  // comes last and so is destroyed first, together with the bars docked in it, while the module
  // state still exists.
  sys::ResourceTable table_;
  sys::ModuleState state_;
  sys::ModuleStateScope scope_;
  QMainWindow frame_;
};

TEST_F(ResizeBarTest, DefaultSizesFromTheFrame) {
  auto* bar = new CResizeControlBar;
  ASSERT_TRUE(bar->Create(&frame_, "Layers", 0xE900, 0x2000));
  // Without a rectangle the sizes follow the 800 x 600 parent: 400 is half its width, 150 a
  // quarter of its height and 75 an eighth.
  EXPECT_EQ(bar->m_sizeFloat, QSize(400, 150));
  EXPECT_EQ(bar->m_sizeHorzDock, QSize(400, 75));
  EXPECT_EQ(bar->m_sizeVertDock, QSize(112, 266));
  // QMainWindow matches dock widgets by object name when it restores a layout, so the name must be
  // stable; it is the id in decimal, here 59648.
  EXPECT_EQ(bar->objectName(), QString::number(0xE900));
  auto* given = new CResizeControlBar;
  given->Create(&frame_, "Nets", 0xE901, 0, QRect(0, 0, 200, 100));
  EXPECT_EQ(given->CalcFixedLayout(false, true), QSize(200, 100));  // not docked: floating size
}

TEST_F(ResizeBarTest, SizesFollowWhereItIsAndChangesReportOnce) {
  auto* bar = new Recording;
  bar->Create(&frame_, "Layers", 0xE900, 0);
  bar->setWidget(new QLabel("contents"));
  bar->EnableDocking(CBRS_ALIGN_ANY);
  frame_.addDockWidget(Qt::LeftDockWidgetArea, bar);
  frame_.show();
  QApplication::processEvents();
  // Docking is enabled for any side, but the style reports the one side where the bar now sits.
  EXPECT_EQ(bar->GetBarStyle() & CBRS_ALIGN_ANY, CBRS_ALIGN_LEFT);
  EXPECT_FALSE(bar->IsProbablyFloating());
  EXPECT_EQ(bar->width(), 112);
  EXPECT_EQ(bar->CalcFixedLayout(false, false), QSize(112, 266));
  qt_test::screenshot(&frame_, "frame");
  // Docking and showing may already have been recorded; after clearing, changes[0] is the first
  // report caused by floating.
  bar->changes.clear();
  bar->setFloating(true);
  QApplication::processEvents();
  EXPECT_TRUE(bar->IsProbablyFloating());
  EXPECT_EQ(bar->size(), QSize(400, 150));
  ASSERT_FALSE(bar->changes.empty());
  EXPECT_EQ(bar->changes[0] & 2, 2);
  // The number of reports for one float is not fixed, so the count is compared with itself around
  // the resize.
  const size_t n = bar->changes.size();
  bar->resize(bar->size());  // no change, no call
  EXPECT_EQ(bar->changes.size(), n);
}

TEST_F(ResizeBarTest, MenuItemsByOptionAndDockingOffAndOn) {
  struct Case {
    int options;
    std::vector<int> items;
  };
  // The MDI option puts item 4 in front and leaves the rest in order, so the docking item is
  // second from the end in both cases: index 0 of {2, 3}, index 1 of {4, 2, 3}.
  for (const Case& c : {Case{SZBARF_CONTEXTMENU, {2, 3}}, Case{SZBARF_CONTEXTMENU | SZBARF_ALLOW_MDI_FLOAT, {4, 2, 3}}}) {
    CResizeControlBar bar(c.options);
    bar.EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_TOP);
    QMenu menu;
    bar.OnAddContextMenuItems(&menu);
    std::vector<int> ids;
    for (QAction* a : menu.actions()) ids.push_back(ui::id_of(a));
    EXPECT_EQ(ids, c.items);
    EXPECT_EQ(menu.actions()[ids.size() - 2]->text(), "Allow docking");
    EXPECT_TRUE(menu.actions()[ids.size() - 2]->isChecked());
    EXPECT_EQ(menu.actions().back()->text(), "Hide");
  }
  auto* bar = new CResizeControlBar;
  bar->Create(&frame_, "Layers", 0xE900, 0);
  bar->EnableDocking(CBRS_ALIGN_LEFT | CBRS_ALIGN_BOTTOM);
  frame_.addDockWidget(Qt::BottomDockWidgetArea, bar);
  frame_.show();
  // Switching docking off floats the bar and empties its style, yet the earlier style must be
  // remembered, because the second toggle below brings back left and bottom.
  bar->OnToggleAllowDocking();
  EXPECT_TRUE(bar->isFloating());
  EXPECT_EQ(bar->GetDockStyle(), 0u);
  EXPECT_EQ(bar->allowedAreas(), Qt::NoDockWidgetArea);
  QMenu off;
  bar->OnAddContextMenuItems(&off);
  // The docking item stays, unchecked, although the style is now 0; otherwise the user could not
  // switch docking on again from this menu.
  ASSERT_EQ(off.actions().size(), 2);
  EXPECT_FALSE(off.actions()[0]->isChecked());
  bar->OnToggleAllowDocking();
  EXPECT_EQ(bar->GetDockStyle(), CBRS_ALIGN_LEFT | CBRS_ALIGN_BOTTOM);
  EXPECT_EQ(bar->allowedAreas(), Qt::LeftDockWidgetArea | Qt::BottomDockWidgetArea);
  // Without a docking style ever set there is no docking item.
  CResizeControlBar plain;
  QMenu few;
  plain.OnAddContextMenuItems(&few);
  EXPECT_EQ(few.actions().size(), 1);
  // Hide, and the close button.
  bar->SpecialButtonPressed(1);
  EXPECT_FALSE(bar->isVisible());
}

TEST_F(ResizeBarTest, StateIsTwentyFourBytesAndSizesAtLeastTen) {
  auto* bar = new CResizeControlBar;
  bar->Create(&frame_, "Layers", 0xE900, 0);
  bar->setWidget(new QLabel("x"));
  bar->EnableDocking(CBRS_ALIGN_ANY);
  frame_.addDockWidget(Qt::LeftDockWidgetArea, bar);
  frame_.show();
  QApplication::processEvents();
  bar->SaveState(kSection);
  std::string data;
  ASSERT_TRUE(GetProfileBinary(kSection, "ResizeControlBar State(0xE900)", data));
  EXPECT_EQ(data.size(), 24u);
  std::string tiny = data;
  // Bytes 8 to 11 hold the vertical dock width and 12 to 15 its height, low byte first, so these
  // lines store 5 x 3.
  tiny[8] = 5, tiny[9] = tiny[10] = tiny[11] = 0;
  tiny[12] = 3, tiny[13] = tiny[14] = tiny[15] = 0;
  // The extra character makes 25 bytes. The whole record must then be refused, not read up to its
  // expected length.
  WriteProfileBinary(kSection, "ResizeControlBar State(0xE900)", tiny + "x");
  bar->LoadState(kSection);
  EXPECT_EQ(bar->m_sizeVertDock, QSize(112, 266));  // wrong length: nothing
  WriteProfileBinary(kSection, "ResizeControlBar State(0xE900)", tiny);
  bar->LoadState(kSection);
  EXPECT_EQ(bar->m_sizeVertDock, QSize(5, 3));
  // The stored size keeps the loaded 5 x 3; the lower limit of 10 applies to the widget itself.
  EXPECT_GE(bar->width(), 10);
}

TEST_F(ResizeBarTest, DynamicBarsGoWithTidyUp) {
  QPointer<CResizeControlBar> a = new CResizeControlBar(SZBARF_DLGAUTOCLEAN);
  QPointer<CResizeControlBar> b = new CResizeControlBar(SZBARF_DLGAUTOCLEAN);
  auto* kept = new CResizeControlBar;
  // A bar deleted by hand must drop out of what TidyUp goes through, or TidyUp would delete it a
  // second time.
  delete b.data();
  CResizeControlBar::TidyUp();
  EXPECT_TRUE(a.isNull());
  CResizeControlBar::TidyUp();
  // This bar was made without the auto-clean option, so TidyUp must have left it alone for this
  // delete to be valid.
  delete kept;
}

// Template 300 in a 200 x 150 dialog: a frame round everything, a text
// label and a combo box, a check box and a single-line edit, a button, and
// a multi-line edit at the bottom.
QWidget* make_template(QWidget* parent) {
  auto* d = new QWidget(parent);
  d->resize(200, 150);
  // The geometry is set last because setParent moves a widget to the origin of its new parent.
  auto put = [d](QWidget* w, int id, QRect g) {
    w->setParent(d);
    ui::set_id(w, id);
    w->setGeometry(g);
  };
  // Created first, the box lies beneath the controls that it surrounds.
  auto* box = new QFrame;
  box->setFrameShape(QFrame::Box);
  put(box, 1003, {5, 5, 190, 140});
  put(new QLabel("Width:"), 1004, {10, 10, 40, 16});
  put(new QComboBox, 1005, {55, 8, 135, 22});
  put(new QCheckBox("Keep"), 1006, {10, 36, 60, 20});
  put(new QLineEdit, 1001, {75, 36, 115, 22});
  put(new QPushButton("Apply"), 1, {10, 62, 70, 24});
  put(new QPlainTextEdit, 1002, {10, 92, 180, 50});
  return d;
}

TEST_F(ResizeBarTest, DialogBarControlsMoveAndGrow) {
  RegisterDialogTemplate(300, make_template);
  auto* bar = new CResizeDialogBar;
  EXPECT_FALSE(bar->Create(&frame_, 301u, 0, 0xE902));  // no such template
  ASSERT_TRUE(bar->Create(&frame_, 300u, 0, 0xE902));
  EXPECT_EQ(bar->m_sizeTemplate, QSize(200, 150));
  EXPECT_EQ(bar->m_sizeFloat, QSize(200, 150));
  EXPECT_EQ(bar->m_sizeVertDock, QSize(200, 150));
  EXPECT_EQ(bar->m_arrResizeControls.size(), 8u);
  bar->EnableDocking(CBRS_ALIGN_ANY);
  bar->setFloating(true);
  bar->show();
  QApplication::processEvents();
  // The contents started at 200 x 150, so growing the bar by 60 x 40 must give them 260 x 190; the
  // table below relies on that.
  bar->resize(bar->size() + QSize(60, 40));
  QApplication::processEvents();
  ASSERT_EQ(bar->widget()->size(), QSize(260, 190));
  struct Case {
    int id;
    QRect want;
  };
  // The top left corners all stay put. The box and the multi-line edit take both increments, for
  // example 180 x 50 becomes 240 x 90. The combo box and the single-line edit gain the 60 in
  // width, and the label, check box and button keep their size.
  for (Case c : {Case{1003, {5, 5, 250, 180}}, Case{1004, {10, 10, 40, 16}}, Case{1005, {55, 8, 195, 22}},
                 Case{1006, {10, 36, 60, 20}}, Case{1001, {75, 36, 175, 22}}, Case{1, {10, 62, 70, 24}},
                 Case{1002, {10, 92, 240, 90}}}) {
    QWidget* w = ui::find_control(bar->widget(), c.id);
    ASSERT_TRUE(w) << c.id;
    EXPECT_EQ(w->geometry(), c.want) << c.id;
  }
  qt_test::screenshot(bar, "dialog_bar");
}

}  // namespace
